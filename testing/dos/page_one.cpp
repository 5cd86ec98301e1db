// PAGEONE.COM: shows display page 1 of the text screen and ends, as a
// program before adq might leave it; DOS's prompt then comes on page 1.
#include "console/dos/bios.h"

int main() {
  adq::dos::ShowDisplayPage(1);
  return 0;
}
