// Row 8 of the result screen for every count: the count, the sentence and
// the verdict, end to end.
#include <gtest/gtest.h>

#include <cstring>

#include "questionnaire_run.h"

namespace adq::testing {
namespace {

// One stretch of row 8 in a single colour. The colour changes three times along the row, so a full
// expectation is four of these, each starting where the one before ends.
struct Piece {
  int column;
  std::string text;
  int color;
};

// Columns are worked out from the text lengths, since the count shifts what follows it. For 12 the
// count " 12" takes three columns, so the sentence starts at 23 + 3 = 26 and its 41 characters put
// "DO" at 67. Below 12 the sentence also holds "do " and is 44 long.
std::vector<Piece> ExpectedRow8(int yes) {
  const std::string count = " " + std::to_string(yes);
  const int sentence_column = 23 + static_cast<int>(count.size());
  if (yes >= 12) {
    const std::string sentence = ".  Based on our clinical experience, you ";
    return {{6, "    to a total of", kLightGrey},
            {23, count, kLightCyan},
            {sentence_column, sentence, kLightGrey},
            {sentence_column + static_cast<int>(sentence.size()), "DO", kLightCyan}};
  }
  const std::string sentence = ".  Based on our clinical experience, you do ";
  return {{6, "    to a total of", kLightGrey},
          {23, count, kLightCyan},
          {sentence_column, sentence, kLightGrey},
          {sentence_column + static_cast<int>(sentence.size()), "NOT", kLightCyan}};
}

TEST(Result, Row8ForEveryCount) {
  for (int yes = 0; yes <= 20; ++yes) {
    SCOPED_TRACE("YesCount " + std::to_string(yes));
    QuestionnaireRun run(OpeningAndAnswers(yes));
    run.Start();
    // Status 0 means the run reached its end instead of waiting for a key. ASSERT leaves the whole
    // test, so later counts are not tried after a failure.
    ASSERT_EQ(run.status, 0);
    int end = 6;
    for (const Piece& piece : ExpectedRow8(yes)) {
      EXPECT_EQ(TextAt(run.console, 8, piece.column, static_cast<int>(piece.text.size())),
                piece.text)
          << run.console.Dump();
      for (int c = piece.column; c < piece.column + static_cast<int>(piece.text.size()); ++c) {
        EXPECT_EQ(run.console.At(8, c).foreground, piece.color) << "column " << c;
      }
      end = piece.column + static_cast<int>(piece.text.size());
    }
    // Blanks are expected from the end of the verdict up to column 79; column 80 is left out.
    EXPECT_EQ(TextAt(run.console, 8, end, 80 - end), Blanks(80 - end)) << run.console.Dump();
  }
}

// Where the verdict lands, as counted by hand.
TEST(Result, VerdictColumns) {
  // Literal columns, so a slip in the arithmetic of ExpectedRow8 cannot hide a wrong screen. From
  // 9 to 10 the extra digit moves the verdict from 69 to 70.
  const struct {
    int yes;
    const char* verdict;
    int column;
  } cases[] = {{0, "NOT", 69},  {9, "NOT", 69}, {10, "NOT", 70},
               {11, "NOT", 70}, {12, "DO", 67}, {20, "DO", 67}};
  for (const auto& c : cases) {
    QuestionnaireRun run(OpeningAndAnswers(c.yes));
    run.Start();
    EXPECT_EQ(TextAt(run.console, 8, c.column, static_cast<int>(std::strlen(c.verdict))), c.verdict)
        << "YesCount " << c.yes << "\n"
        << run.console.Dump();
  }
}

// The count on the result screen: one blank, then the digits, nothing after.
TEST(ComposedTexts, NumberTextIsABlankAndTheDecimalDigits) {
  // The smallest int is written as a subtraction because 2147483648 does not fit an int.
  const std::pair<int, const char*> cases[] = {
      {0, " 0"},
      {7, " 7"},
      {11, " 11"},
      {12, " 12"},
      {20, " 20"},
      {100, " 100"},
      {-5, " -5"},
      {2147483647, " 2147483647"},
      {-2147483647 - 1, " -2147483648"},
  };
  for (const auto& [number, text] : cases) EXPECT_EQ(NumberText(number), text) << number;
}

}  // namespace
}  // namespace adq::testing
