// F10, in every form terminals send it, ends adq at once with the page left
// standing and the terminal given back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adq_session.h"

namespace adq::e2e {
namespace {

// Presses `f10` once `answers` have been taken; the page then showing must
// stay as it is.
void ExpectAbortLeavesPage(const std::string& answers, const std::string& f10) {
  AdqSession adq;
  ASSERT_TRUE(adq.Answer(answers));
  PtyTerminal& terminal = adq.terminal();
  const ScreenSnapshot before = terminal.Snapshot();
  ASSERT_TRUE(Typed(terminal, f10));
  EXPECT_EQ(terminal.WaitForExit(), ChildExit::Status(0)) << terminal.Dump();
  EXPECT_EQ(PageDifferences(before, terminal.Snapshot()), "") << terminal.Dump();
  EXPECT_EQ(terminal.CursorState(), (Cursor{24, 1, true}));
  EXPECT_EQ(TermiosDifferences(terminal.InitialTermios(), terminal.Termios()), "");
}

struct F10Form {
  const char* name;
  const char* bytes;
  friend void PrintTo(const F10Form& value, std::ostream* out) { *out << value.name; }
};

class AdqF10Forms : public ::testing::TestWithParam<F10Form> {};

TEST_P(AdqF10Forms, OnACriterionEndsLeavingItStanding) {
  ExpectAbortLeavesPage(Opening("YN"), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, AdqF10Forms,
    ::testing::Values(F10Form{"Xterm", "\x1b[21~"}, F10Form{"XtermShift", "\x1b[21;2~"},
                      F10Form{"XtermCtrl", "\x1b[21;5~"}, F10Form{"XtermAlt", "\x1b[21;3~"},
                      F10Form{"XtermCtrlShift", "\x1b[21;6~"}, F10Form{"RxvtShift", "\x1b[34~"},
                      F10Form{"RxvtShiftDollar", "\x1b[21$"}, F10Form{"RxvtCtrl", "\x1b[21^"},
                      F10Form{"RxvtAlt", "\x1b\x1b[21~"}, F10Form{"RxvtCtrlShift", "\x1b[34^"},
                      F10Form{"RxvtCtrlShiftAt", "\x1b[21@"}, F10Form{"Sco", "\x1b[V"},
                      F10Form{"ScoShift", "\x1b[h"}, F10Form{"ScoCtrl", "\x1b[t"},
                      F10Form{"ScoCtrlShift", "\x1b[_"}, F10Form{"PuttyVt100Plus", "\x1bOY"},
                      F10Form{"Sun", "\x1b[233z"}, F10Form{"SunCtrl", "\x1b[233;5z"},
                      F10Form{"Vt420pcCtrlShift", "\x1b[34;5~"},
                      F10Form{"KittyNoModifier", "\x1b[21;1~"},
                      F10Form{"KittyPress", "\x1b[21;1:1~"},
                      F10Form{"KittyCapsLock", "\x1b[21;65~"}),
    [](const ::testing::TestParamInfo<F10Form>& info) { return std::string(info.param.name); });

struct AbortPage {
  const char* name;
  std::string answers;
  friend void PrintTo(const AbortPage& value, std::ostream* out) { *out << value.name; }
};

class AdqF10Pages : public ::testing::TestWithParam<AbortPage> {};

TEST_P(AdqF10Pages, EndsLeavingThePageStanding) { ExpectAbortLeavesPage(GetParam().answers, kF10); }

INSTANTIATE_TEST_SUITE_P(Pages, AdqF10Pages,
                         ::testing::Values(AbortPage{"Credits", ""},
                                           AbortPage{"Introduction", "\r"},
                                           AbortPage{"FirstCriterion", Opening()},
                                           AbortPage{"LastCriterion", Opening(Answers(19, 'Y'))}),
                         [](const ::testing::TestParamInfo<AbortPage>& info) {
                           return std::string(info.param.name);
                         });

// Both keys come in one read: the trap runs before the introduction's first
// step, so the credits stay and the introduction never waits for a key.
TEST(AdqF10, WithEnterInOneWriteOnTheCreditsScreenEndsThere) {
  AdqSession adq;
  ASSERT_TRUE(adq.WaitForPage());
  PtyTerminal& terminal = adq.terminal();
  ASSERT_TRUE(Typed(terminal, std::string(kEnter) + kF10));
  EXPECT_EQ(terminal.WaitForExit(), ChildExit::Status(0)) << terminal.Dump();
  EXPECT_EQ(PageDifferences(ExpectedPage(""), terminal.Snapshot()), "") << terminal.Dump();
  EXPECT_EQ(terminal.CursorState(), (Cursor{24, 1, true}));
  EXPECT_EQ(TermiosDifferences(terminal.InitialTermios(), terminal.Termios()), "");
}

}  // namespace
}  // namespace adq::e2e
