// A paste of megabytes of ignored characters while a criterion waits: adq
// reads it all, stays on the page, still takes the next answer and still ends
// on F10.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "adq_session.h"

namespace adq::e2e {
namespace {

constexpr std::size_t kPasteBytes = 4 << 20;
// Generous: the paste goes through the pty a few kilobytes at a time.
constexpr PtyTerminal::Milliseconds kPasteTimeout{120000};
// Far below what keeping the paste would take (tens of bytes a key).
constexpr long kMostGrowthKb = 4096;

// The process's peak resident memory so far, or -1.
long PeakMemoryKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// A sanitizer build's allocator keeps freed memory aside for a while, which
// would count as growth here: not in this child.
PtyOptions WithoutQuarantine() {
  PtyOptions options;
  options.environment = {"ASAN_OPTIONS=quarantine_size_mb=0:thread_local_quarantine_size_kb=0"};
  return options;
}

TEST(AdqPaste, MegabytesOfIgnoredKeysLeaveItAnswering) {
  AdqSession adq(WithoutQuarantine());
  ASSERT_TRUE(adq.Answer(Opening("Y")));
  PtyTerminal& terminal = adq.terminal();
  const long peak_before = PeakMemoryKb(terminal.Pid());
  ASSERT_GT(peak_before, 0);

  // Answers spread through the paste each count, once: the page moves on by
  // exactly as many criteria.
  const std::string answers = "NYYNnyNNYnYNyYNN";
  const std::string gap(kPasteBytes / answers.size(), 'x');
  std::string paste;
  for (const char answer : answers) paste += gap + answer;
  ASSERT_TRUE(Typed(terminal, paste + gap, kPasteTimeout)) << "adq stopped reading the paste";
  ASSERT_TRUE(terminal.WaitForInputRead(kPasteTimeout)) << "adq stopped reading the paste";
  const ScreenSnapshot expected = ExpectedPage(Opening("Y" + answers));
  EXPECT_TRUE(terminal.WaitFor([&] {
    return PageDifferences(expected, terminal.Snapshot()).empty();
  })) << "waited for the page after the paste\n"
      << PageDifferences(expected, terminal.Snapshot()) << terminal.Dump();
  EXPECT_LT(PeakMemoryKb(terminal.Pid()) - peak_before, kMostGrowthKb)
      << "the paste was kept in memory";

  ASSERT_TRUE(Typed(terminal, gap + gap + kF10, kPasteTimeout));  // the F10 after megabytes
  EXPECT_EQ(terminal.WaitForExit(kPasteTimeout), ChildExit::Status(0)) << terminal.Dump();
  EXPECT_EQ(TermiosDifferences(terminal.InitialTermios(), terminal.Termios()), "");
}

}  // namespace
}  // namespace adq::e2e
