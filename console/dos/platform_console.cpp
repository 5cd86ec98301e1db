#include "console/platform_console.h"

#include "console/dos/dos_console.h"

namespace adq {

std::unique_ptr<Console> OpenPlatformConsole() { return std::make_unique<DosConsole>(); }

}  // namespace adq
