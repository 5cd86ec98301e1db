// Programs started under Wine in a pseudo-terminal for the Wine smoke test,
// each in the environment Wine needs here. Under load Wine itself now and
// then fails to start a program: its start.exe says so on the terminal
// ("Application could not be started, or no application associated with
// the specified file. ShellExecuteEx failed: Internal error.") before the
// program has run at all. Such a start is tried again, at most twice, and
// said in the test's output; a failure of the program's own never is.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "testing/pty_terminal.h"

namespace adq::wine {

// The first words of start.exe's message, which fit on one row.
constexpr std::string_view kCouldNotStart = "Application could not be started";
// How many times a start refused by Wine is tried again.
constexpr int kStartRetries = 2;

// What wine is given besides its arguments, whatever the caller's
// environment: run by hand, the smoke test has none of ctest's.
const std::vector<std::string>& WineEnvironment();

// Whether `terminal` shows, or its program wrote, start.exe's message.
bool CouldNotStart(pty::PtyTerminal& terminal);

// Tells that the program has run: something it drew or wrote.
using Started = std::function<bool(pty::PtyTerminal&)>;

// Starts `arguments` under wine with `options` (their environment added to
// Wine's) and waits until the program has started, Wine has said it could
// not start it, or it has ended; a start refused before the program showed
// that it runs is tried again, at most kStartRetries times.
std::unique_ptr<pty::PtyTerminal> StartUnderWine(const std::vector<std::string>& arguments,
                                                 pty::PtyOptions options, const Started& started);

// The same with `launcher` in wine's place: a stand-in for Wine shows what
// is tried again and what is not.
std::unique_ptr<pty::PtyTerminal> StartRetried(const std::string& launcher,
                                               const std::vector<std::string>& arguments,
                                               const pty::PtyOptions& options,
                                               const Started& started);

}  // namespace adq::wine
