#include "adq_session.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "console/cp437.h"
#include "questionnaire/questionnaire.h"
#include "testing/memory_console.h"

namespace adq::e2e {
namespace {

Key KeyFromByte(char byte) { return Key(1, byte); }

// How long the last bytes adq wrote before it went to sleep may take to
// come through the pseudo-terminal.
constexpr PtyTerminal::Milliseconds kLastOutputDue{1000};
// How often a wait for a page looks at where adq sleeps.
constexpr PtyTerminal::Milliseconds kLookAgainAfter{10};

// Why no other page will come, seen from outside; empty while one may: adq
// waiting for a key with every key typed read, or asleep in read(2), which
// no look at its keyboard ever makes it.
std::string WhyNoPageComes(PtyTerminal& terminal) {
  const long call = terminal.SleepingInSystemCall();
  if (call == SYS_read) return "adq sleeps in read(2), where a look at its keys never waits";
  if (call == SYS_poll && terminal.InputRead()) return "adq waits for a key, every key typed read";
  return {};
}

}  // namespace

const char* AdqBinary() {
  const char* chosen = std::getenv("ADQ_E2E_BINARY");
  return chosen != nullptr && *chosen != '\0' ? chosen : ADQ_BINARY;
}

std::vector<std::string> AdqCommand() {
  std::vector<std::string> words;
  const char* launcher = std::getenv("ADQ_E2E_LAUNCHER");
  std::istringstream launcher_words(launcher != nullptr ? launcher : "");
  for (std::string word; launcher_words >> word;) words.push_back(word);
  words.emplace_back(AdqBinary());
  return words;
}

std::vector<std::string> ArgumentsOf(std::vector<std::string> command) {
  command.erase(command.begin());
  return command;
}

std::vector<std::string> ThenAdq(std::vector<std::string> before) {
  for (std::string& word : AdqCommand()) before.push_back(std::move(word));
  return before;
}

std::vector<std::string> AdqAsAnotherUser() {
  if (geteuid() != 0) return {};
  return ThenAdq({"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
}

ScreenSnapshot ExpectedPage(std::string_view answers) {
  MemoryConsole console;
  Questionnaire questionnaire(console);
  for (const char byte : answers) console.Type(KeyFromByte(byte));
  console.Run([&] { questionnaire.Run(); });

  ScreenSnapshot page{kScreenRows, kScreenColumns, {}};
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const MemoryConsole::Cell& cell = console.At(row, column);
      ScreenCell shown;
      shown.code_point = Cp437ToUnicode(cell.character);
      shown.cp437 = Cp437FromUnicode(shown.code_point);
      shown.foreground = cell.foreground;
      shown.background = cell.background;
      page.cells.push_back(shown);
    }
  }
  return page;
}

std::string PageDifferences(const ScreenSnapshot& expected, const ScreenSnapshot& shown) {
  // On a larger terminal the page is its top-left corner.
  if (expected.rows > shown.rows || expected.columns > shown.columns)
    return SnapshotDifferences(expected, shown);
  std::ostringstream out;
  int differing = 0;
  for (int row = 1; row <= expected.rows; ++row) {
    for (int column = 1; column <= expected.columns; ++column) {
      const ScreenCell& want = expected.At(row, column);
      const ScreenCell& got = shown.At(row, column);
      const bool blank = want.code_point == U' ';
      const bool same = want.code_point == got.code_point && want.background == got.background &&
                        (blank || want.foreground == got.foreground) && !got.reverse;
      if (same) continue;
      if (differing++ < 10) {
        out << "row " << row << ", column " << column << ": expected " << want << ", shown " << got
            << "\n";
      }
    }
  }
  if (differing > 10) out << "... " << differing << " cells differ in all\n";
  return out.str();
}

::testing::AssertionResult AnswersTaken(PtyTerminal& terminal, const std::string& answers,
                                        std::size_t fewest) {
  // The pages of `fewest` answers, of one more, ... of all 22.
  std::vector<ScreenSnapshot> pages;
  for (std::size_t taken = fewest; taken <= 22; ++taken) {
    const std::size_t more = taken > answers.size() ? taken - answers.size() : 0;
    pages.push_back(ExpectedPage(answers.substr(0, taken) + std::string(more, 'n')));
  }
  std::size_t shown = pages.size();
  terminal.WaitFor([&] {
    const ScreenSnapshot now = terminal.Snapshot();
    for (shown = 0; shown < pages.size(); ++shown) {
      if (PageDifferences(pages[shown], now).empty()) return true;
    }
    return false;
  });
  const std::size_t own = answers.size() - fewest;
  if (shown == own) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  if (shown == pages.size()) {
    failure << "after answers " << ::testing::PrintToString(answers)
            << " the page is none that answers lead to:\n"
            << PageDifferences(pages[own], terminal.Snapshot());
  } else if (shown > own) {
    failure << shown - own << " answers taken that nobody gave\n";
  } else {
    failure << own - shown << " of answers " << ::testing::PrintToString(answers) << " lost\n";
  }
  return failure << terminal.Dump();
}

::testing::AssertionResult WaitUntilHeldUp(PtyTerminal& terminal, bool or_ended) {
  const auto bound = PtyTerminal::kDefaultTimeout;
  const auto deadline = PtyTerminal::Clock::now() + bound;
  long call = -1;
  while (PtyTerminal::Clock::now() < deadline) {
    if (or_ended && !terminal.Running()) return ::testing::AssertionSuccess();
    call = terminal.SleepingInSystemCall();
    if (call >= 0 && call != SYS_poll) return ::testing::AssertionSuccess();
    // Sleeping in a system call makes no event here to wait on.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return ::testing::AssertionFailure()
         << "waited " << bound.count() << " ms for adq to be held up by the terminal"
         << (or_ended ? " or to end" : "") << "; last seen in system call " << call
         << (terminal.Running() ? "" : ", and it has ended") << "\n"
         << terminal.Dump();
}

AdqSession::AdqSession(const PtyOptions& options)
    : terminal_(AdqCommand().front(), ArgumentsOf(AdqCommand()), options) {}

AdqSession::AdqSession(const std::vector<std::string>& command)
    : terminal_(command.front(), ArgumentsOf(command)) {}

AdqSession::AdqSession(const std::string& path, const std::vector<std::string>& arguments,
                       const PtyOptions& options)
    : terminal_(path, arguments, options) {}

::testing::AssertionResult AdqSession::WaitForPage() {
  const ScreenSnapshot expected = ExpectedPage(answers_);
  const auto shown = [&] { return PageDifferences(expected, terminal_.Snapshot()).empty(); };
  const auto deadline = PtyTerminal::Clock::now() + PtyTerminal::kDefaultTimeout;
  // Given up as soon as adq is seen where no other page can come from. Its
  // sleep makes no event to wake this wait: it looks again every few ms.
  std::string why_not;
  while (!shown()) {
    why_not = WhyNoPageComes(terminal_);
    if (!why_not.empty()) {
      // What it wrote before it went to sleep may still be on its way.
      terminal_.WaitFor(shown, kLastOutputDue);
      break;
    }
    const auto left =
        std::chrono::duration_cast<PtyTerminal::Milliseconds>(deadline - PtyTerminal::Clock::now());
    if (left.count() <= 0) break;
    terminal_.WaitFor(shown, std::min(left, kLookAgainAfter));
  }
  if (shown()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "after answers " << ::testing::PrintToString(answers_)
         << " the page is not the expected one" << (why_not.empty() ? "" : " (" + why_not + ")")
         << ":\n"
         << PageDifferences(expected, terminal_.Snapshot()) << terminal_.Dump();
}

::testing::AssertionResult AdqSession::Answer(std::string_view answers) {
  if (auto shown = WaitForPage(); !shown) return shown;
  for (const char answer : answers) {
    if (!terminal_.Send(std::string(1, answer)))
      return ::testing::AssertionFailure() << "cannot type";
    answers_ += answer;
    if (auto shown = WaitForPage(); !shown) return shown;
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult AdqSession::TypeAhead(std::string_view answers) {
  if (!terminal_.Send(answers)) return ::testing::AssertionFailure() << "cannot type";
  answers_ += answers;
  return ::testing::AssertionSuccess();
}

}  // namespace adq::e2e
