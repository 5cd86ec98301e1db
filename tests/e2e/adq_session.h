// The real adq in a pseudo-terminal, and the page it should show after the
// keys typed so far: the questionnaire run on the in-memory console with the
// same keys, cell for cell.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "testing/pty_terminal.h"
#include "typed.h"

namespace adq::e2e {

// The adq under test: ADQ_E2E_BINARY if set (another build, an installed
// copy), else the one built here.
const char* AdqBinary();
// The words that start it: ADQ_E2E_LAUNCHER's, split at spaces, when set
// (qemu-aarch64 for an arm64 adq, say), then AdqBinary().
std::vector<std::string> AdqCommand();
// `before`, then AdqCommand(): adq started by another program.
std::vector<std::string> ThenAdq(std::vector<std::string> before);
// A command's words after its program's: the arguments PtyTerminal takes.
std::vector<std::string> ArgumentsOf(std::vector<std::string> command);

// adq run as another user (nobody) on the terminal the tests' user owns,
// which it then can't open again: it reads and writes the descriptors it
// was given. Only root can start it so; empty otherwise.
std::vector<std::string> AdqAsAnotherUser();

inline constexpr char kEnter[] = "\r";
inline constexpr char kF10[] = "\x1b[21~";

// The page the questionnaire draws once it has taken `answers` (one byte
// each: Enter, Y, y, N or n; the two opening screens included).
ScreenSnapshot ExpectedPage(std::string_view answers);

// What the eye sees differs: characters, backgrounds, and foregrounds where
// there is a character to show them. Empty when the pages look the same; a
// larger terminal's top-left corner is compared.
std::string PageDifferences(const ScreenSnapshot& expected, const ScreenSnapshot& shown);

// `n` answers of `key`.
inline std::string Answers(int n, char key) {
  return std::string(static_cast<std::size_t>(n), key);
}
// Through the two opening screens, then `answers`.
inline std::string Opening(std::string_view answers = {}) {
  return std::string("\r\r") + std::string(answers);
}

// Waits until the page is one that typed answers lead to: `answers`, or
// more (answers nobody gave), or as few as `fewest` of them (answers lost:
// so that the page before the keys never counts, `fewest` must be more
// answers than it shows, as when a plain answer follows keys under test).
// Fails at once unless it is `answers`' page, saying how many answers were
// taken that nobody gave, or lost.
::testing::AssertionResult AnswersTaken(PtyTerminal& terminal, const std::string& answers,
                                        std::size_t fewest);
inline ::testing::AssertionResult AnswersTaken(PtyTerminal& terminal, const std::string& answers) {
  return AnswersTaken(terminal, answers, answers.size());
}

// Until adq sleeps in a system call other than its wait for a key (poll):
// held up by a terminal that takes no output. With `or_ended`, adq having
// ended does as well.
::testing::AssertionResult WaitUntilHeldUp(PtyTerminal& terminal, bool or_ended = false);

class AdqSession {
 public:
  explicit AdqSession(const PtyOptions& options = {});
  // adq started by `command`'s program, given the rest of its words.
  explicit AdqSession(const std::vector<std::string>& command);
  // adq started some other way: by a shell, say, given `path` and
  // `arguments`.
  AdqSession(const std::string& path, const std::vector<std::string>& arguments,
             const PtyOptions& options = {});

  PtyTerminal& terminal() { return terminal_; }
  // The answers typed through Answer.
  const std::string& answers() const { return answers_; }

  // Waits until the screen shows the page the answers so far lead to.
  ::testing::AssertionResult WaitForPage();
  // Types each answer in turn, waiting for the page after each one; starts by
  // waiting for the page already due.
  ::testing::AssertionResult Answer(std::string_view answers);
  // Takes `answers` as typed ahead: sends them at once and waits for nothing.
  ::testing::AssertionResult TypeAhead(std::string_view answers);

 private:
  PtyTerminal terminal_;
  std::string answers_;
};

}  // namespace adq::e2e
