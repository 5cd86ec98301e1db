#include <cstdio>
#include <cstdlib>

#include "console/platform_console.h"

namespace adq {

std::unique_ptr<Console> OpenPlatformConsole() {
  std::fputs("adq: no terminal console is built yet\n", stderr);
  std::exit(1);
}

}  // namespace adq
