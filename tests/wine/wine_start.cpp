#include "tests/wine/wine_start.h"

#include <csignal>
#include <iostream>

namespace adq::wine {
namespace {

// Every wait's bound: the prefix is set up by the fixture (wine_prefix.sh),
// so a program starts in a second or two even on a loaded machine.
constexpr pty::PtyTerminal::Milliseconds kWait = pty::PtyTerminal::kDefaultTimeout;

bool Says(const std::string& text) { return text.find(kCouldNotStart) != std::string::npos; }

}  // namespace

const std::vector<std::string>& WineEnvironment() {
  static const std::vector<std::string> environment = {
      "WINEPREFIX=" ADQ_WINEPREFIX,
      "WINEDEBUG=-all",
      "WINEDLLOVERRIDES=mscoree,mshtml=",  // no offers to install Mono or Gecko
      "DISPLAY=",                          // never a window
      // The page's box characters reach the terminal as UTF-8 only in a
      // UTF-8 locale (tests/wine/CMakeLists.txt says why).
      "LC_ALL=" WINE_LOCALE,
  };
  return environment;
}

bool CouldNotStart(pty::PtyTerminal& terminal) {
  return Says(terminal.ScreenText()) || Says(terminal.CapturedOutput()) ||
         Says(terminal.CapturedError());
}

std::unique_ptr<pty::PtyTerminal> StartUnderWine(const std::vector<std::string>& arguments,
                                                 pty::PtyOptions options, const Started& started) {
  const std::vector<std::string>& wine = WineEnvironment();
  options.environment.insert(options.environment.begin(), wine.begin(), wine.end());
  return StartRetried(WINE_PROGRAM, arguments, options, started);
}

std::unique_ptr<pty::PtyTerminal> StartRetried(const std::string& launcher,
                                               const std::vector<std::string>& arguments,
                                               const pty::PtyOptions& options,
                                               const Started& started) {
  for (int retry = 1;; ++retry) {
    auto terminal = std::make_unique<pty::PtyTerminal>(launcher, arguments, options);
    terminal->WaitFor([&] { return started(*terminal) || CouldNotStart(*terminal); }, kWait);
    if (started(*terminal) || !CouldNotStart(*terminal) || retry > kStartRetries) return terminal;
    std::cout << "Wine could not start " << arguments.front() << ", starting it again (retry "
              << retry << " of " << kStartRetries << "); it said:\n"
              << terminal->ScreenText() << terminal->CapturedOutput() << terminal->CapturedError()
              << std::endl;
    if (terminal->Running()) {
      terminal->Kill(SIGKILL);
      terminal->WaitForExit(kWait);
    }
  }
}

}  // namespace adq::wine
