// A terminal that takes no output (flow control, a stuck connection) while
// adq ends. A crash in the ending still gets the restore to the terminal,
// once, when it takes output again; a termination signal ends adq while the
// terminal still takes nothing, soon after the half second's grace it gives
// the terminal, with the line discipline given back and, on a terminal that
// has stopped reading, the restore queued for when it reads again (output
// stopped by flow control holds nothing, see pty_child.h); a stall that
// clears within the grace still gets the whole restore.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "adq_session.h"

namespace adq::e2e {
namespace {

constexpr int kAutowrapMode = 7;
constexpr char kCursorShown[] = "\x1b[?25h";

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

std::string SignalName(int signal) { return sigabbrev_np(signal); }

// How long a termination signal may take to end adq on a stalled terminal:
// its half second's grace, and room to spare on a loaded machine or under
// emulation. A wait this long that ends with adq still running fails: a
// longer grace, or none, keeps the user from their shell.
constexpr PtyTerminal::Milliseconds kEndsWithin{2000};

struct CrashMoment {
  const char* name;
  int signal;
  bool once_held_up;  // else as soon as the F10 is read, wherever the ending is then
  friend void PrintTo(const CrashMoment& value, std::ostream* out) { *out << value.name; }
};

class AdqCrashWhileEnding : public ::testing::TestWithParam<CrashMoment> {};

TEST_P(AdqCrashWhileEnding, TheRestoreReachesTheTerminalOnce) {
  AdqSession adq;
  ASSERT_TRUE(adq.Answer(Opening("Y")));
  PtyTerminal& terminal = adq.terminal();
  const ScreenSnapshot page = terminal.Snapshot();
  terminal.StopOutput();
  ASSERT_TRUE(Typed(terminal, kF10));
  ASSERT_TRUE(terminal.WaitForInputRead()) << "waited for adq to read F10";
  if (GetParam().once_held_up) {
    ASSERT_TRUE(WaitUntilHeldUp(terminal));
  }
  terminal.Kill(GetParam().signal);
  terminal.ResumeOutput();

  EXPECT_EQ(terminal.WaitForExit(), ChildExit::Signal(GetParam().signal)) << terminal.Dump();
  EXPECT_EQ(TermiosDifferences(terminal.InitialTermios(), terminal.Termios()), "");
  EXPECT_TRUE(terminal.CursorState().visible) << terminal.Dump();
  // Where the ending's own output was under way, the handler finished it.
  if (GetParam().once_held_up) {
    EXPECT_EQ(terminal.CursorState(), (Cursor{24, 1, true})) << terminal.Dump();
  }
  EXPECT_TRUE(terminal.DecMode(kAutowrapMode).value_or(true));
  EXPECT_EQ(terminal.Pen(), ScreenCell{}) << "colours not reset";
  EXPECT_EQ(Occurrences(terminal.ByteLog(), kCursorShown), 1u)
      << "the restore was sent more than once";
  EXPECT_EQ(PageDifferences(page, terminal.Snapshot()), "") << terminal.Dump();
}

INSTANTIATE_TEST_SUITE_P(Crashes, AdqCrashWhileEnding,
                         ::testing::Values(CrashMoment{"SegvHeldUp", SIGSEGV, true},
                                           CrashMoment{"AbrtHeldUp", SIGABRT, true},
                                           CrashMoment{"SegvAnyMoment", SIGSEGV, false},
                                           CrashMoment{"AbrtAnyMoment", SIGABRT, false}),
                         [](const ::testing::TestParamInfo<CrashMoment>& info) {
                           return std::string(info.param.name);
                         });

// Where adq is when the terminal stops taking output: the keys typed then.
struct Stall {
  const char* name;
  std::string keys;
  friend void PrintTo(const Stall& value, std::ostream* out) { *out << value.name; }
};
const Stall kStalls[] = {
    {"WaitingForAKey", ""},  // only the restore is left to write
    {"DrawingTheNextPage", "Y"},
    {"EndingOnF10", kF10},
};

// How the terminal comes to take no output.
enum class StallKind {
  kFlowControl,     // output stopped (XOFF)
  kStoppedReading,  // the terminal reads nothing, its buffer full
};
void PrintTo(StallKind kind, std::ostream* out) {
  *out << (kind == StallKind::kFlowControl ? "flow control" : "stopped reading");
}

// adq on a criterion, the terminal taking no output from then on, and the
// stall's keys typed: adq held up by the terminal.
::testing::AssertionResult Stalled(AdqSession& adq, const Stall& stall,
                                   StallKind kind = StallKind::kFlowControl) {
  if (auto shown = adq.Answer(Opening("Y")); !shown) return shown;
  PtyTerminal& terminal = adq.terminal();
  if (kind == StallKind::kFlowControl) {
    terminal.StopOutput();
  } else {
    terminal.StopReading();
  }
  if (stall.keys.empty()) return ::testing::AssertionSuccess();
  if (!terminal.Send(stall.keys) || !terminal.WaitForInputRead()) {
    return ::testing::AssertionFailure()
           << "waited for adq to read " << ::testing::PrintToString(stall.keys);
  }
  if (auto held_up = WaitUntilHeldUp(terminal); !held_up) return held_up;
  return ::testing::AssertionSuccess();
}

class AdqTerminatedWhileStalled : public ::testing::TestWithParam<std::tuple<Stall, int>> {};

TEST_P(AdqTerminatedWhileStalled, EndsByTheSignalWithTheLineDisciplineBack) {
  const auto& [stall, signal] = GetParam();
  AdqSession adq;
  ASSERT_TRUE(Stalled(adq, stall));
  PtyTerminal& terminal = adq.terminal();
  terminal.Kill(signal);
  EXPECT_EQ(terminal.WaitForExit(kEndsWithin), ChildExit::Signal(signal))
      << "still running " << kEndsWithin.count() << " ms after the signal, output stopped";
  EXPECT_EQ(TermiosDifferences(terminal.InitialTermios(), terminal.Termios()), "");
  terminal.ResumeOutput();
}

INSTANTIATE_TEST_SUITE_P(Stalls, AdqTerminatedWhileStalled,
                         ::testing::Combine(::testing::ValuesIn(kStalls),
                                            ::testing::Values(SIGTERM, SIGHUP, SIGQUIT, SIGINT)),
                         [](const ::testing::TestParamInfo<std::tuple<Stall, int>>& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  SignalName(std::get<1>(info.param));
                         });

class AdqTerminatedWhileUnread : public ::testing::TestWithParam<std::tuple<Stall, int>> {};

// The terminal reads nothing: what it never took is thrown away and the
// restore queued in its place, so that the shell comes back to a terminal
// as it was, under the page adq last showed.
TEST_P(AdqTerminatedWhileUnread, EndsByTheSignalAndTheRestoreComesWhenTheTerminalReads) {
  const auto& [stall, signal] = GetParam();
  AdqSession adq;
  ASSERT_TRUE(Stalled(adq, stall, StallKind::kStoppedReading));
  PtyTerminal& terminal = adq.terminal();
  const ScreenSnapshot page = terminal.Snapshot();
  terminal.Kill(signal);
  // Nothing is read here while it ends.
  EXPECT_EQ(terminal.WaitForExit(kEndsWithin), ChildExit::Signal(signal))
      << "still running " << kEndsWithin.count() << " ms after the signal, the terminal unread";
  EXPECT_EQ(TermiosDifferences(terminal.InitialTermios(), terminal.Termios()), "");

  terminal.ResumeReading();
  ASSERT_TRUE(terminal.WaitForExit().has_value());
  EXPECT_EQ(terminal.CursorState(), (Cursor{24, 1, true})) << "the cursor not given back\n"
                                                           << terminal.Dump();
  EXPECT_EQ(terminal.DecMode(kAutowrapMode), true) << "autowrap left off";
  EXPECT_EQ(terminal.Pen(), ScreenCell{}) << "colours not reset";
  EXPECT_EQ(PageDifferences(page, terminal.Snapshot()), "") << terminal.Dump();
}

INSTANTIATE_TEST_SUITE_P(Stalls, AdqTerminatedWhileUnread,
                         ::testing::Combine(::testing::ValuesIn(kStalls),
                                            ::testing::Values(SIGTERM, SIGHUP, SIGQUIT, SIGINT)),
                         [](const ::testing::TestParamInfo<std::tuple<Stall, int>>& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  SignalName(std::get<1>(info.param));
                         });

// On a terminal it can't open again, adq writes the descriptor it was given,
// which blocks: a termination signal still ends it soon after the grace,
// and on a terminal that has stopped reading the restore is still queued.
class AdqTerminatedOnAnotherUsersTerminal
    : public ::testing::TestWithParam<std::tuple<Stall, StallKind>> {};

TEST_P(AdqTerminatedOnAnotherUsersTerminal, EndsByTheSignalWithTheTerminalBack) {
  if (AdqAsAnotherUser().empty()) GTEST_SKIP() << "only root can start adq as another user";
  const auto& [stall, kind] = GetParam();
  AdqSession adq(AdqAsAnotherUser());
  ASSERT_TRUE(Stalled(adq, stall, kind));
  PtyTerminal& terminal = adq.terminal();
  terminal.Kill(SIGTERM);
  EXPECT_EQ(terminal.WaitForExit(kEndsWithin), ChildExit::Signal(SIGTERM))
      << "still running " << kEndsWithin.count() << " ms after the signal, the terminal stalled";
  EXPECT_EQ(TermiosDifferences(terminal.InitialTermios(), terminal.Termios()), "");
  if (kind == StallKind::kFlowControl) {
    terminal.ResumeOutput();
  } else {
    terminal.ResumeReading();
    ASSERT_TRUE(terminal.WaitForExit().has_value());
    EXPECT_EQ(terminal.CursorState(), (Cursor{24, 1, true})) << "the cursor not given back\n"
                                                             << terminal.Dump();
    EXPECT_EQ(terminal.DecMode(kAutowrapMode), true) << "autowrap left off";
  }
}

INSTANTIATE_TEST_SUITE_P(Stalls, AdqTerminatedOnAnotherUsersTerminal,
                         ::testing::Combine(::testing::Values(kStalls[0], kStalls[1]),
                                            ::testing::Values(StallKind::kFlowControl,
                                                              StallKind::kStoppedReading)),
                         [](const ::testing::TestParamInfo<std::tuple<Stall, StallKind>>& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == StallKind::kFlowControl
                                       ? "FlowControl"
                                       : "StoppedReading");
                         });

// A second termination signal, come while the first waits for the stalled
// terminal, changes nothing: adq dies by the first. The lower number comes
// first in each pair, as the kernel hands over two signals pending at once.
// The first signal, then the second.
using SignalPair = std::pair<int, int>;
using TwiceParam = std::tuple<Stall, SignalPair>;

class AdqTerminatedTwiceWhileStalled : public ::testing::TestWithParam<TwiceParam> {};

TEST_P(AdqTerminatedTwiceWhileStalled, DiesByTheFirstSignal) {
  const auto& [stall, signals] = GetParam();
  const auto& [first, second] = signals;
  AdqSession adq;
  ASSERT_TRUE(Stalled(adq, stall));
  PtyTerminal& terminal = adq.terminal();
  terminal.Kill(first);
  ASSERT_TRUE(WaitUntilHeldUp(terminal)) << "waited for adq to be held up after the first";
  terminal.Kill(second);
  EXPECT_EQ(terminal.WaitForExit(kEndsWithin), ChildExit::Signal(first));
  terminal.ResumeOutput();
}

std::string TwiceName(const ::testing::TestParamInfo<TwiceParam>& info) {
  const SignalPair& signals = std::get<1>(info.param);
  return std::string(std::get<0>(info.param).name) + SignalName(signals.first) + "Then" +
         SignalName(signals.second);
}

INSTANTIATE_TEST_SUITE_P(Stalls, AdqTerminatedTwiceWhileStalled,
                         ::testing::Combine(::testing::ValuesIn(kStalls),
                                            ::testing::Values(SignalPair{SIGHUP, SIGTERM},
                                                              SignalPair{SIGINT, SIGTERM},
                                                              SignalPair{SIGHUP, SIGINT})),
                         TwiceName);

// Well within the half second a termination signal gives a stalled
// terminal, and long enough that the signal comes while nothing is taken.
constexpr std::chrono::milliseconds kBriefStall{100};

class AdqTerminatedWhileBrieflyStalled : public ::testing::TestWithParam<std::tuple<Stall, int>> {};

TEST_P(AdqTerminatedWhileBrieflyStalled, RestoresTheTerminalWholeAndEndsByTheSignal) {
  const auto& [stall, signal] = GetParam();
  AdqSession adq;
  ASSERT_TRUE(Stalled(adq, stall));
  PtyTerminal& terminal = adq.terminal();
  terminal.Kill(signal);
  ASSERT_TRUE(WaitUntilHeldUp(terminal, true));
  // The stall itself: the terminal takes nothing for this long, then all.
  std::this_thread::sleep_for(kBriefStall);
  terminal.ResumeOutput();

  EXPECT_EQ(terminal.WaitForExit(), ChildExit::Signal(signal)) << terminal.Dump();
  EXPECT_EQ(TermiosDifferences(terminal.InitialTermios(), terminal.Termios()), "");
  EXPECT_TRUE(terminal.CursorState().visible) << "cursor left hidden" << terminal.Dump();
  EXPECT_EQ(terminal.DecMode(kAutowrapMode), true) << "autowrap left off";
  EXPECT_EQ(terminal.Pen(), ScreenCell{}) << "colours not reset";
  EXPECT_EQ(Occurrences(terminal.ByteLog(), kCursorShown), 1u);
}

INSTANTIATE_TEST_SUITE_P(Stalls, AdqTerminatedWhileBrieflyStalled,
                         ::testing::Combine(::testing::ValuesIn(kStalls),
                                            ::testing::Values(SIGTERM, SIGHUP)),
                         [](const ::testing::TestParamInfo<std::tuple<Stall, int>>& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  SignalName(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace adq::e2e
