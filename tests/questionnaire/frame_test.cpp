// The frame round the page and the blanking of the criterion text area.
#include <gtest/gtest.h>

#include "questionnaire_run.h"

namespace adq::testing {
namespace {

// These values lie above 127, so they are unsigned: in a signed char, 201 would be -55 and compare
// unequal.
constexpr unsigned char kTopLeft = 201, kTopRight = 187, kBottomLeft = 200, kBottomRight = 188,
                        kHorizontal = 205, kVertical = 186;

// A page covered in 'x' in red on green, so that anything drawn, and
// anything left alone, shows.
void FillWithMarks(MemoryConsole& console) {
  // This pair stays current after the fill, so DrawFrame has to set its own colours for the frame
  // to come out bright white on blue.
  console.SetColor(kRed, kGreen);
  for (int row = 1; row <= kScreenRows; ++row) {
    console.MoveCursor(row, 1);
    console.PutText(Repeated('x', kScreenColumns));
  }
}

// Corners are tested first, since they also lie on the top or bottom row. The row < bottom test
// ends the side borders: with bottom 24, row 24 column 1 is the lower left corner and all of row
// 25 stays 'x'; with bottom 25, that same cell is a vertical.
unsigned char ExpectedFrameCell(int row, int column, int bottom) {
  const bool top = row == 1, base = row == bottom, left = column == 1, right = column == 80;
  if (top && left) return kTopLeft;
  if (top && right) return kTopRight;
  if (base && left) return kBottomLeft;
  if (base && right) return kBottomRight;
  if ((top || base)) return kHorizontal;
  if (row < bottom && (left || right)) return kVertical;
  return 'x';
}

class Frame : public ::testing::TestWithParam<int> {};

TEST_P(Frame, ClosesOnTheBottomRowAndLeavesTheRestAlone) {
  const int bottom = GetParam();
  MemoryConsole console;
  Questionnaire questionnaire(console);
  FillWithMarks(console);
  // Has to be set before DrawFrame, which closes the frame on this row.
  questionnaire.FrameBottomRow = bottom;
  questionnaire.DrawFrame();
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const unsigned char expected = ExpectedFrameCell(row, column, bottom);
      const MemoryConsole::Cell& cell = console.At(row, column);
      ASSERT_EQ(cell.character, expected) << "row " << row << ", column " << column << "\n"
                                          << console.Dump();
      // Cells off the frame must keep red on green, so a repaint that changes the colour alone
      // also fails.
      const bool framed = expected != 'x';
      EXPECT_EQ(cell.foreground, framed ? kBrightWhite : kRed);
      EXPECT_EQ(cell.background, framed ? kBlue : kGreen);
    }
  }
}

TEST_P(Frame, DrawnTwiceGivesTheSamePicture) {
  MemoryConsole console;
  Questionnaire questionnaire(console);
  FillWithMarks(console);
  questionnaire.FrameBottomRow = GetParam();
  questionnaire.DrawFrame();
  const std::string once = console.Dump();
  questionnaire.DrawFrame();
  EXPECT_EQ(console.Dump(), once);
}

// With 25 the frame closes on the last row of the screen; 24 is the value the result screen uses,
// leaving one row below it.
INSTANTIATE_TEST_SUITE_P(BottomRow, Frame, ::testing::Values(25, 24));

TEST(Frame, LeavesTheColorsAtWhiteOnBlue) {
  MemoryConsole console;
  Questionnaire questionnaire(console);
  console.SetColor(kYellow, kBlack);
  questionnaire.DrawFrame();
  console.MoveCursor(10, 10);
  console.PutText("?");
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(console.At(10, 10), (MemoryConsole::Cell{'?', kBrightWhite, kBlue}));
}

TEST(Frame, ResultScreenLeavesRow25AsTheClearLeftIt) {
  QuestionnaireRun run(OpeningAndAnswers(3));
  run.Start();
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.questionnaire.FrameBottomRow, 24);
  EXPECT_EQ(run.console.At(24, 1).character, kBottomLeft);
  EXPECT_EQ(run.console.At(24, 80).character, kBottomRight);
  for (int column = 1; column <= kScreenColumns; ++column) {
    // Blank blue; the foreground the clear happened to carry does not show.
    EXPECT_EQ(run.console.At(25, column).character, ' ') << "column " << column << "\n"
                                                         << run.console.Dump();
    EXPECT_EQ(run.console.At(25, column).background, kBlue) << "column " << column;
  }
}

TEST(ClearCriterionArea, BlanksRows7To17Columns6To77AndNothingElse) {
  MemoryConsole console;
  Questionnaire questionnaire(console);
  FillWithMarks(console);
  // Blanked cells are expected in this pair, so it is set after the fill, which leaves red on
  // green current.
  console.SetColor(kLightGrey, kBlue);
  questionnaire.ClearCriterionArea();
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      // The area is 11 rows by 72 columns. Columns 2 to 5 and 78 to 79 lie between it and the side
      // borders and must keep their marks.
      const bool inside = row >= 7 && row <= 17 && column >= 6 && column <= 77;
      const MemoryConsole::Cell expected = inside ? MemoryConsole::Cell{' ', kLightGrey, kBlue}
                                                  : MemoryConsole::Cell{'x', kRed, kGreen};
      ASSERT_EQ(console.At(row, column), expected) << "row " << row << ", column " << column << "\n"
                                                   << console.Dump();
    }
  }
}

}  // namespace
}  // namespace adq::testing
