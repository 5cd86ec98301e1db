// Every screen against its layout table: where each text starts, how long it
// is and in which colour, and that nothing else is on the page.
#include "questionnaire/screens/screens.h"

#include <gtest/gtest.h>

#include "layout_check.h"
#include "questionnaire/screens/screen_text.h"
#include "questionnaire_run.h"

namespace adq::testing {
namespace {

// Row 1 of the criterion and result screens, written out here rather than
// taken from the code that joins it.
constexpr char kTitleStripText[] =
    " The Merriwold Adult Attention Deficit Disorder Screening Questionnaire ";

// The expected column is the blanks left over, halved and rounded up, plus one. A length of 37
// leaves 43 blanks, 22 to the left and 21 to the right, so the text starts at column 23. Lengths
// 80 and 1 are the extremes, at columns 1 and 41.
TEST(Centring, ExtraBlankGoesToTheLeft) {
  const std::pair<int, int> length_to_column[] = {{37, 23}, {16, 33}, {72, 5},  {29, 27}, {40, 21},
                                                  {27, 28}, {52, 15}, {18, 32}, {34, 24}, {36, 23},
                                                  {23, 30}, {19, 32}, {25, 29}, {12, 35}, {20, 31},
                                                  {14, 34}, {22, 30}, {80, 1},  {1, 41}};
  for (const auto& [length, column] : length_to_column) {
    EXPECT_EQ(CenteredColumn(length), column) << "length " << length;
  }
}

TEST(Screens, Credits) {
  QuestionnaireRun run;
  run.Start();  // waits on the credits screen
  ASSERT_EQ(run.status, kStillWaiting);
  // Each entry gives row, column, length and colour, then where needed the text and the number of
  // blanks it starts and ends with. Entries without a text leave the wording open, and the checks
  // after the table pin down parts of it.
  ExpectLayout(run.console, 25,
               {
                   {3, 27, 29, kYellow},
                   {4, 21, 40, kYellow},
                   {5, 15, 52, kLightGrey},
                   {6, 32, 18, kLightGrey},
                   {8, 24, 34, kLightGrey, "These Diagnostic Criteria are from"},
                   {9, 23, 36, kLightGrey},
                   {10, 30, 23, kLightGrey},
                   {11, 32, 19, kLightGrey},
                   {13, 28, 27, kLightCyan, "Address Correspondences to:"},
                   {14, 29, 25, kLightGrey},
                   {15, 35, 12, kLightGrey},
                   {16, 31, 20, kLightGrey},
                   {20, 34, 14, kLightGrey, "Programmed by:"},
                   {21, 35, 12, kLightGrey},
                   {22, 33, 16, kLightGrey},
                   {23, 30, 22, kLightGrey},
                   {25, 23, 37, kLightCyan, " [F10] to Abort, [Enter] to continue ", 1, 1},
               });
  // The book's title: words joined by underscores, one at each end.
  const std::string book = TextAt(run.console, 10, 30, 23);
  EXPECT_EQ(book.front(), '_');
  EXPECT_EQ(book.back(), '_');
  EXPECT_EQ(book.find(' '), std::string::npos);
  EXPECT_EQ(TextAt(run.console, 5, 15, 3), "by ");
  EXPECT_NE(TextAt(run.console, 5, 15, 52).find(" and "), std::string::npos);
  EXPECT_EQ(TextAt(run.console, 11, 32, 5), "from ");
  // The two title halves joined by one blank are the title strip's text.
  EXPECT_EQ(" " + TextAt(run.console, 3, 27, 29) + " " + TextAt(run.console, 4, 21, 40) + " ",
            kTitleStripText);
}

TEST(Screens, Introduction) {
  // An ordinary letter is enough to leave the credits screen; the run then waits on the
  // introduction.
  QuestionnaireRun run({"n"});
  run.Start();
  ASSERT_EQ(run.status, kStillWaiting);
  ExpectLayout(run.console, 25,
               {
                   {5, 6, 66, kLightGrey, {}, 3},
                   {6, 6, 65, kLightGrey},
                   {7, 6, 67, kLightGrey},
                   {8, 6, 65, kLightGrey},
                   {9, 6, 48, kLightGrey},
                   {12, 6, 67, kLightGrey},
                   {13, 6, 68, kLightGrey, {}, 6},
                   {24, 29, 25, kLightGrey, "Press [Enter] to continue"},
                   {25, 33, 16, kLightCyan, " [F10] to Abort ", 1, 1},
               });
  // These six characters fill columns 6 to 11, so the note's words start at column 12 and its
  // second row has six leading blanks to match.
  EXPECT_EQ(TextAt(run.console, 12, 6, 6), "NOTE: ");
  // The second note line's words stand under the first line's words.
  EXPECT_NE(run.console.At(13, 12).character, ' ');
}

// What stays on every criterion screen, around the criterion text.
std::vector<LayoutText> CriterionScreenFurniture() {
  // Row 20 is split at every change of colour, and its entries must meet without a gap: "[", "Y"
  // and "]" stand at 20 to 22, the next 19 characters run from 23 to 41, and the second "["
  // follows at 42. A blank at the end of a text counts in its length.
  return {
      {1, 5, 72, kLightCyan, kTitleStripText, 1, 1},
      {3, 6, 67, kLightGrey},
      {4, 6, 16, kLightGrey, {}, 4},
      {20, 20, 1, kLightCyan, "["},
      {20, 21, 1, kYellow, "Y"},
      {20, 22, 1, kLightCyan, "]"},
      {20, 23, 19, kLightGrey, "es, this is me! or ", 0, 1},
      {20, 42, 1, kLightCyan, "["},
      {20, 43, 1, kYellow, "N"},
      {20, 44, 1, kLightCyan, "]"},
      {20, 45, 18, kLightGrey, "o, this is not me."},
      {22, 6, 67, kLightGrey},
      {23, 6, 68, kLightGrey, {}, 6},
      {25, 33, 16, kLightCyan, " [F10] to Abort ", 1, 1},
  };
}

TEST(Screens, CriterionScreenKeepsItsFurnitureThroughAllTwenty) {
  for (int number = 1; number <= 20; ++number) {
    SCOPED_TRACE("criterion " + std::to_string(number));
    // Each criterion gets a fresh run that answers its way through the earlier ones, so text left
    // over from a longer criterion would be found on the page.
    QuestionnaireRun run(KeysToCriterion(number));
    run.Start();
    ASSERT_EQ(run.status, kStillWaiting);
    // A new copy in each pass, because the criterion's own lines are appended to it and must not
    // carry over to the next number.
    std::vector<LayoutText> layout = CriterionScreenFurniture();
    int row = kCriterionArea.first_row;
    for (std::string_view line : CriterionLines(number)) {
      // Empty lines put nothing on the page and get no entry, but the row still moves on, which
      // keeps the later lines in place.
      if (!line.empty()) {
        // Leading blanks are part of the line's length and are also given apart: a line that
        // starts with three blanks gives 3.
        const int leading = static_cast<int>(line.find_first_not_of(' '));
        layout.push_back(
            {row, kBodyColumn, static_cast<int>(line.size()), kLightGrey, line, leading});
      }
      ++row;
    }
    ExpectLayout(run.console, 25, layout);
    EXPECT_EQ(TextAt(run.console, 3, 6, 4), "A.  ");
  }
}

TEST(Screens, NoteIsTheSameOnTheIntroductionAndTheCriteria) {
  QuestionnaireRun introduction({kEnter});
  introduction.Start();
  QuestionnaireRun criterion(KeysToCriterion(1));
  criterion.Start();
  // Whole rows are compared, so a different column or indent fails as well as different wording.
  // The note sits ten rows lower on the criterion screen.
  EXPECT_EQ(introduction.console.RowText(12), criterion.console.RowText(22));
  EXPECT_EQ(introduction.console.RowText(13), criterion.console.RowText(23));
}

TEST(Screens, Result) {
  // Twelve is the lowest count that gets "DO", so the table holds the shorter sentence, without
  // "do ".
  QuestionnaireRun run(OpeningAndAnswers(12));
  run.Start();
  ASSERT_EQ(run.status, 0);
  ExpectLayout(run.console, 24,
               {
                   {1, 5, 72, kLightCyan, kTitleStripText, 1, 1},
                   {3, 6, 71, kYellow,
                    "    If [A] is 12 or higher or you can answer [B] or [C] positively, you", 4},
                   {4, 6, 48, kYellow, "may be an Adult with Attention Deficit Disorder."},
                   {6, 6, 67, kLightGrey,
                    "A.  Out of the 20 most commonly encountered symptoms in adults with"},
                   {7, 6, 67, kLightGrey,
                    "    Attention Deficit Disorder, you have responded that you related", 4},
                   {8, 6, 17, kLightGrey, "    to a total of", 4},
                   {8, 23, 3, kLightCyan, " 12", 1},
                   {8, 26, 41, kLightGrey, ".  Based on our clinical experience, you ", 0, 1},
                   {8, 67, 2, kLightCyan, "DO"},
                   {9, 6, 66, kLightGrey,
                    "    exhibit enough symptoms found in adults with Attention Deficit", 4},
                   {10, 6, 13, kLightGrey, "    Disorder.", 4},
                   {12, 6, 61, kLightGrey, {}, 0},
                   {13, 6, 63, kLightGrey, {}, 4},
                   {14, 6, 29, kLightGrey, {}, 4},
                   {16, 6, 58, kLightGrey},
                   {17, 6, 26, kLightGrey, {}, 4},
                   {19, 6, 70, kLightGrey, {}, 4},
                   {20, 6, 60, kLightGrey},
                   {21, 6, 48, kLightGrey, {}, 4},
                   {22, 6, 57, kLightGrey, {}, 23},
               });
  EXPECT_EQ(TextAt(run.console, 12, 6, 4), "B.  ");
  EXPECT_EQ(TextAt(run.console, 16, 6, 4), "C.  ");
  // The address on the source note's last line stands under the addressee.
  const std::string addressee_line = run.console.RowText(21);
  // The string counts from 0 and columns from 1, hence the - 1. The last line starts at column 6
  // with 23 blanks, so its first character is at column 29; the line above must have text there
  // and a blank just before it, at column 28.
  EXPECT_NE(addressee_line[6 + 23 - 1], ' ');
  EXPECT_EQ(addressee_line[6 + 23 - 2], ' ');
}

}  // namespace
}  // namespace adq::testing
