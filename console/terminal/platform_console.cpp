// OpenPlatformConsole on POSIX: the terminal on standard input and output.
#include "console/platform_console.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "console/terminal/fd_io.h"
#include "console/terminal/signals.h"
#include "console/terminal/terminal_console.h"
#include "console/terminal/terminal_kind.h"

namespace adq {

std::unique_ptr<Console> OpenPlatformConsole() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    static constexpr char kMessage[] =
        "adq: needs an interactive terminal on standard input and output\n";
    WriteAll(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    std::exit(1);
  }
  if (!InstallSignalHandlers()) {
    static constexpr char kMessage[] = "adq: can't set up signal handling\n";
    WriteAll(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    std::exit(1);
  }
  // The terminal's name says how it takes colours and blanks; nothing else
  // is read from the environment.
  const auto variable = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string_view(value != nullptr ? value : "");
  };
  return std::make_unique<TerminalConsole>(
      STDIN_FILENO, STDOUT_FILENO, RendererSettingsFor(variable("TERM"), variable("COLORTERM")));
}

}  // namespace adq
