// F10: once armed it ends the run at the next step, leaving the screen as it
// stands, with the cursor shown at row 24, column 1.
#include <gtest/gtest.h>

#include "questionnaire_run.h"

namespace adq::testing {
namespace {

void ExpectAbortedCleanly(const QuestionnaireRun& run) {
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.console.Ended());
  EXPECT_EQ(run.console.CursorRow(), 24);
  EXPECT_EQ(run.console.CursorColumn(), 1);
  EXPECT_TRUE(run.console.CursorVisible());
}

bool RowHas(const MemoryConsole& console, int row, std::string_view text) {
  return console.RowText(row).find(text) != std::string::npos;
}

struct AbortCase {
  const char* name;
  std::vector<Key> keys_before;
  Key abort_key;
  int row;               // a row the screen left standing must show...
  const char* expected;  // ...with this text on it
  int yes_count;
};

class AbortOnScreen : public ::testing::TestWithParam<AbortCase> {};

TEST_P(AbortOnScreen, LeavesThatScreenStanding) {
  const AbortCase& c = GetParam();
  std::vector<Key> keys = c.keys_before;
  keys.push_back(c.abort_key);
  keys.push_back("Y");  // never read
  QuestionnaireRun run(keys);
  run.Start();
  ExpectAbortedCleanly(run);
  EXPECT_TRUE(RowHas(run.console, c.row, c.expected)) << run.console.Dump();
  EXPECT_FALSE(RowHas(run.console, 6, "A.  Out of the 20")) << "no result after an abort";
  EXPECT_EQ(run.questionnaire.YesCount, c.yes_count);
  EXPECT_EQ(run.console.KeysWaiting(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Abort, AbortOnScreen,
    ::testing::Values(
        AbortCase{"Credits", {}, kF10, 13, "Address Correspondences to:", 0},
        AbortCase{"CreditsShiftF10", {}, ScanKey(kScanShiftF10), 20, "Programmed by:", 0},
        AbortCase{"Introduction", {kEnter}, kF10, 24, "Press [Enter] to continue", 0},
        AbortCase{"IntroductionCtrlF10",
                  {"Y"},
                  ScanKey(kScanCtrlF10),
                  24,
                  "Press [Enter] to continue",
                  1},
        AbortCase{
            "CriterionAfterSomeAnswers", {kEnter, kEnter, "Y", "N", "y"}, kF10, 7, "    4.  ", 2},
        AbortCase{"LastCriterionAltF10", OpeningAndAnswers(19, 19), ScanKey(kScanAltF10), 7,
                  "   20.  ", 19}),
    [](const auto& info) { return std::string(info.param.name); });

// The questionnaire's calls passed on to an in-memory console, noting how
// many operations had run once the questionnaire armed the trap.
class TrapWatch final : public Console {
 public:
  explicit TrapWatch(MemoryConsole& console) : console_(console) {}
  long OperationsWhenArmed() const { return armed_after_; }

  void ClearScreen() override { console_.ClearScreen(); }
  void SetColor(int foreground, int background) override {
    console_.SetColor(foreground, background);
  }
  void MoveCursor(int row, int column) override { console_.MoveCursor(row, column); }
  void PutText(std::string_view text) override { console_.PutText(text); }
  Key PollKey() override { return console_.PollKey(); }
  void TrapAbortKey(AbortRoutine routine) override {
    console_.TrapAbortKey(std::move(routine));
    armed_after_ = console_.Operations();
  }
  [[noreturn]] void EndProgram() override {
    console_.EndProgram();
    NotReached();
  }

 private:
  MemoryConsole& console_;
  long armed_after_ = 0;
};

TEST(Abort, F10InTheMiddleOfDrawingLeavesThePartialScreen) {
  // Find when the trap is armed, then let F10 arrive after the first three
  // credits texts (each a move, a colour and a text) have been written: the
  // title's two halves and row 13, which the credits draw third.
  MemoryConsole probe;
  TrapWatch watch(probe);
  Questionnaire watched(watch);
  probe.Run([&watched] { watched.Run(); });
  const long armed = watch.OperationsWhenArmed();
  ASSERT_GT(armed, 0);

  QuestionnaireRun run;
  run.console.TypeAfter(armed + 3 * 3, kF10);
  run.Start();
  ExpectAbortedCleanly(run);
  const MemoryConsole& screen = run.console;
  EXPECT_TRUE(RowHas(screen, 13, "Address Correspondences to:")) << screen.Dump();
  EXPECT_EQ(screen.At(3, 27).foreground, kYellow) << screen.Dump();
  EXPECT_EQ(TextAt(screen, 5, 2, 78), Blanks(78)) << "the fourth text is never drawn\n"
                                                  << screen.Dump();
  EXPECT_EQ(screen.At(1, 1).character, 201) << "the frame stays";
  EXPECT_EQ(run.console.Operations(), armed + 3 * 3 + 2) << "only the abort's move and end follow";
}

TEST(Abort, F10BeforeTheTrapIsArmedIsTakenByTheTrapWhenRead) {
  QuestionnaireRun run;
  run.console.TypeAfter(0, kF10);  // typed before the first step
  run.Start();
  ExpectAbortedCleanly(run);
  EXPECT_TRUE(RowHas(run.console, 25, " [F10] to Abort, [Enter] to continue "))
      << run.console.Dump();
}

}  // namespace
}  // namespace adq::testing
