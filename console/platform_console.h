// The console of the platform adq is built for.
#pragma once

#include <memory>

#include "console/console.h"

namespace adq {

// Takes over the terminal or console the program was started in. When there
// is none it can use, it says so on standard error and exits with status 1.
std::unique_ptr<Console> OpenPlatformConsole();

}  // namespace adq
