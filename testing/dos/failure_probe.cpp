// FAILPROB.COM: takes the screen over as ADQ.COM does, then makes the C++
// library fail (std::string::at out of range), so that a test can see what
// the failure path leaves behind.
#include <string>

#include "console/platform_console.h"

int main() {
  const std::unique_ptr<adq::Console> console = adq::OpenPlatformConsole();
  console->PutText("failing");
  volatile std::size_t past_the_end = 3;
  return std::string("abc").at(past_the_end);
}
