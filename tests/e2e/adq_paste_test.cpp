// A paste of megabytes of ignored characters while a criterion waits: adq
// reads it all, stays on the page, still takes the next answer and still ends
// on F10. A paste that fills the key queue in one read loses no key, even
// with an Escape waiting to settle into a key of its own as it is read.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>

#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "adq_session.h"
#include "console/console_core.h"
#include "console/terminal/key_decoder.h"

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

// Until the process has stopped; stopping makes no event here to wait on.
::testing::AssertionResult WaitUntilStopped(pid_t pid) {
  const auto deadline = PtyTerminal::Clock::now() + PtyTerminal::kDefaultTimeout;
  while (PtyTerminal::Clock::now() < deadline) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t name_end = line.rfind(')');
    if (name_end != std::string::npos && line.compare(name_end + 1, 3, " T ") == 0)
      return ::testing::AssertionSuccess();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return ::testing::AssertionFailure()
         << "waited " << PtyTerminal::kDefaultTimeout.count() << " ms for adq to stop";
}

// Whether adq, stopped in its wait for input, waits with a deadline there:
// for the next byte of a token it holds, as an Escape alone. Not known where
// its wait is not poll(2) (under emulation).
std::optional<bool> WaitsForATokensNextByte(pid_t pid) {
  std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  std::string descriptors, count, timeout;
  if (!(syscall >> number >> descriptors >> count >> timeout) || number != SYS_poll)
    return std::nullopt;
  // The timeout, an int in a register: -1 for a wait without end.
  return (std::stoull(timeout, nullptr, 16) & 0xffffffff) != 0xffffffff;
}

// Stopped while an Escape waits to settle, adq finds, once continued, as
// many bytes waiting as its key queue holds, an answer last: the Escape
// becomes a key as they are read, so a read of as many bytes as there is
// room for would push the answer out.
TEST(AdqPaste, AFullQueuesWorthAfterAnEscapeLosesNoAnswer) {
  AdqSession adq;
  ASSERT_TRUE(adq.Answer(Opening()));
  PtyTerminal& terminal = adq.terminal();
  // The stop must come within the Escape's 50 ms: tried again if it did not.
  std::optional<bool> held;
  for (int attempt = 0; attempt < 5 && held != std::optional<bool>(true); ++attempt) {
    if (attempt > 0) terminal.Kill(SIGCONT);
    ASSERT_TRUE(adq.TypeAhead("\x1b"));
    ASSERT_TRUE(terminal.WaitForInputRead()) << "waited for adq to read the Escape";
    terminal.Kill(SIGSTOP);
    ASSERT_TRUE(WaitUntilStopped(terminal.Pid()));
    held = WaitsForATokensNextByte(terminal.Pid());
    if (!held) break;  // not known: tried once
  }
  EXPECT_NE(held, std::optional<bool>(false)) << "never stopped within the Escape's wait";
  ASSERT_TRUE(adq.TypeAhead(std::string(ConsoleCore::kKeyQueueCapacity - 1, 'x') + "Y"));
  // Stopped for longer than the Escape waits for a next byte, so that it
  // settles into a key of its own rather than an Alt with the paste's first.
  std::this_thread::sleep_for(2 * KeyDecoder::kEscapeTimeout);
  terminal.Kill(SIGCONT);
  EXPECT_TRUE(adq.WaitForPage());
}

}  // namespace
}  // namespace adq::e2e
