// Whole runs of the real adq: every page as the in-memory console draws it,
// a few cells checked by hand, the result standing at the end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adq_session.h"

namespace adq::e2e {
namespace {

void ExpectCell(const PtyTerminal& terminal, int row, int column, char32_t character,
                int foreground, int background) {
  const ScreenCell cell = terminal.Cell(row, column);
  EXPECT_EQ(cell.code_point, character) << "row " << row << ", column " << column;
  EXPECT_EQ(cell.foreground, foreground) << "row " << row << ", column " << column;
  EXPECT_EQ(cell.background, background) << "row " << row << ", column " << column;
}

void ExpectText(const PtyTerminal& terminal, int row, int column, const std::string& text,
                int foreground) {
  EXPECT_EQ(terminal.TextAt(row, column, static_cast<int>(text.size())), text)
      << "row " << row << "\n"
      << terminal.Dump();
  for (int i = 0; i < static_cast<int>(text.size()); ++i) {
    // A blank shows no foreground.
    if (text[static_cast<std::size_t>(i)] != ' ') {
      EXPECT_EQ(terminal.Cell(row, column + i).foreground, foreground)
          << "row " << row << ", column " << column + i;
    }
    EXPECT_EQ(terminal.Cell(row, column + i).background, 1)
        << "row " << row << ", column " << column + i;
  }
}

TEST(AdqRun, CreditsScreenComesFirst) {
  AdqSession adq;
  ASSERT_TRUE(adq.WaitForPage());
  const PtyTerminal& terminal = adq.terminal();
  ExpectCell(terminal, 1, 1, U'\u2554', 15, 1);
  ExpectCell(terminal, 1, 80, U'\u2557', 15, 1);
  ExpectCell(terminal, 25, 1, U'\u255a', 15, 1);
  ExpectCell(terminal, 25, 80, U'\u255d', 15, 1);
  ExpectText(terminal, 13, 28, "Address Correspondences to:", 11);
  ExpectText(terminal, 25, 23, " [F10] to Abort, [Enter] to continue ", 11);
  EXPECT_FALSE(terminal.CursorState().visible);
}

struct RunCase {
  const char* name;
  std::string answers;  // the twenty criteria
  std::string count;    // as row 8 shows it from column 23
  std::string verdict;
  int verdict_column;
  friend void PrintTo(const RunCase& value, std::ostream* out) { *out << value.name; }
};

class AdqWholeRun : public ::testing::TestWithParam<RunCase> {};

// The result page, checked by hand where the count and the verdict stand.
void ExpectResult(PtyTerminal& terminal, const RunCase& run) {
  ExpectText(terminal, 8, 23, run.count, 11);
  ExpectText(terminal, 8, run.verdict_column, run.verdict, 11);
  // Blank from the verdict to the frame.
  const int after_verdict = run.verdict_column + static_cast<int>(run.verdict.size());
  const int blanks = 80 - after_verdict;
  EXPECT_EQ(terminal.TextAt(8, after_verdict, blanks),
            std::string(static_cast<std::size_t>(blanks), ' '));
  ExpectCell(terminal, 24, 1, U'\u255a', 15, 1);
  ExpectCell(terminal, 24, 80, U'\u255d', 15, 1);
  // Row 25 is blanked with the page, in its blue.
  for (int column = 1; column <= 80; ++column) {
    EXPECT_EQ(terminal.Cell(25, column).code_point, U' ') << "column " << column;
    EXPECT_EQ(terminal.Cell(25, column).background, 1) << "column " << column;
  }
  EXPECT_EQ(terminal.CursorState(), (Cursor{24, 1, true}));
}

TEST_P(AdqWholeRun, EachPageWaitedForEndsOnTheResult) {
  const RunCase& run = GetParam();
  AdqSession adq;
  ASSERT_TRUE(adq.Answer(Opening(run.answers)));
  EXPECT_EQ(adq.terminal().WaitForExit(), ChildExit::Status(0));
  EXPECT_TRUE(PageDifferences(ExpectedPage(adq.answers()), adq.terminal().Snapshot()).empty())
      << adq.terminal().Dump();
  ExpectResult(adq.terminal(), run);
}

TEST_P(AdqWholeRun, TypedAllAtOnceRightAfterStartGivesTheSameResult) {
  const RunCase& run = GetParam();
  AdqSession adq;
  ASSERT_TRUE(adq.TypeAhead(Opening(run.answers)));
  EXPECT_EQ(adq.terminal().WaitForExit(), ChildExit::Status(0)) << adq.terminal().Dump();
  EXPECT_EQ(PageDifferences(ExpectedPage(adq.answers()), adq.terminal().Snapshot()), "")
      << adq.terminal().Dump();
  ExpectResult(adq.terminal(), run);
}

// Typed at the shell prompt before adq starts: the terminal is still in
// cooked mode, so each Enter arrives as a line feed.
TEST_P(AdqWholeRun, TypedBeforeItStartsGivesTheSameResult) {
  const RunCase& run = GetParam();
  PtyOptions options;
  options.typed_ahead = Opening(run.answers);
  AdqSession adq(options);
  EXPECT_EQ(adq.terminal().WaitForExit(), ChildExit::Status(0)) << adq.terminal().Dump();
  EXPECT_EQ(PageDifferences(ExpectedPage(options.typed_ahead), adq.terminal().Snapshot()), "")
      << adq.terminal().Dump();
  ExpectResult(adq.terminal(), run);
}

// On a terminal it can't open again, adq reads and writes the descriptors
// it was given: every page the same, one key at a time and typed ahead.
TEST(AdqOnAnotherUsersTerminal, EachPageWaitedForAndTypedAheadEndsOnTheResult) {
  if (AdqAsAnotherUser().empty()) GTEST_SKIP() << "only root can start adq as another user";
  const RunCase run{"TwelveYes", Answers(12, 'Y') + Answers(8, 'N'), " 12", "DO", 67};
  for (const bool typed_ahead : {false, true}) {
    SCOPED_TRACE(typed_ahead ? "typed ahead" : "each page waited for");
    AdqSession adq(AdqAsAnotherUser());
    if (typed_ahead) {
      ASSERT_TRUE(adq.TypeAhead(Opening(run.answers)));
    } else {
      ASSERT_TRUE(adq.Answer(Opening(run.answers)));
    }
    EXPECT_EQ(adq.terminal().WaitForExit(), ChildExit::Status(0)) << adq.terminal().Dump();
    EXPECT_EQ(PageDifferences(ExpectedPage(adq.answers()), adq.terminal().Snapshot()), "")
        << adq.terminal().Dump();
    ExpectResult(adq.terminal(), run);
    EXPECT_EQ(TermiosDifferences(adq.terminal().InitialTermios(), adq.terminal().Termios()), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AdqWholeRun,
    ::testing::Values(RunCase{"TwelveYes", Answers(12, 'Y') + Answers(8, 'N'), " 12", "DO", 67},
                      RunCase{"ElevenYes", Answers(11, 'y') + Answers(9, 'n'), " 11", "NOT", 70},
                      RunCase{"NoneByEnter", Answers(20, '\r'), " 0", "NOT", 69},
                      RunCase{"AllYes", Answers(20, 'Y'), " 20", "DO", 67},
                      RunCase{"MixedCase", "YyNnYyN\rYyNnYyN\rYyNn", " 10", "NOT", 70}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace adq::e2e
