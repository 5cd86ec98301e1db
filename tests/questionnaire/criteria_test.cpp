// The twenty criteria: their rows, their line formats, and the blanking
// between one criterion and the next.
#include <gtest/gtest.h>

#include <span>

#include "questionnaire/screens/screens.h"
#include "questionnaire_run.h"

namespace adq::testing {
namespace {

struct CriterionRows {
  int number;
  int statement_first, statement_last;
  int commentary_first, commentary_last;
};

// Where each criterion's statement and commentary stand.
constexpr CriterionRows kCriterionRows[] = {
    {1, 7, 8, 10, 14},  {2, 7, 7, 9, 15},   {3, 7, 7, 9, 11},   {4, 7, 8, 10, 12},
    {5, 7, 8, 10, 12},  {6, 7, 7, 9, 11},   {7, 7, 7, 9, 14},   {8, 7, 9, 11, 16},
    {9, 7, 7, 9, 12},   {10, 7, 8, 10, 15}, {11, 7, 7, 9, 13},  {12, 7, 9, 11, 12},
    {13, 7, 9, 11, 12}, {14, 7, 8, 10, 11}, {15, 7, 8, 10, 12}, {16, 7, 7, 9, 13},
    {17, 7, 7, 9, 11},  {18, 7, 7, 9, 14},  {19, 7, 7, 9, 11},  {20, 7, 9, 11, 13},
};

bool RowBlank(const MemoryConsole& console, int row, int first, int last) {
  return TextAt(console, row, first, last - first + 1) == Blanks(last - first + 1);
}

TEST(Criteria, EachOccupiesItsRowsInTheCriterionArea) {
  for (const CriterionRows& expected : kCriterionRows) {
    SCOPED_TRACE("criterion " + std::to_string(expected.number));
    QuestionnaireRun run(KeysToCriterion(expected.number));
    run.Start();
    ASSERT_EQ(run.status, kStillWaiting);
    for (int row = 7; row <= 17; ++row) {
      const bool occupied = (row >= expected.statement_first && row <= expected.statement_last) ||
                            (row >= expected.commentary_first && row <= expected.commentary_last);
      EXPECT_EQ(!RowBlank(run.console, row, 2, 79), occupied) << "row " << row << "\n"
                                                              << run.console.Dump();
      // Nothing reaches past column 74, nor left of column 6.
      EXPECT_TRUE(RowBlank(run.console, row, 75, 79)) << "row " << row << "\n"
                                                      << run.console.Dump();
      EXPECT_TRUE(RowBlank(run.console, row, 2, 5)) << "row " << row;
      for (int column = 2; column <= 79; ++column) {
        const MemoryConsole::Cell& cell = run.console.At(row, column);
        if (cell.character != ' ') {
          EXPECT_EQ(cell.foreground, kLightGrey) << "row " << row << ", column " << column;
        }
        EXPECT_EQ(cell.background, kBlue);
      }
    }
    for (int row : {18, 19, 21}) EXPECT_TRUE(RowBlank(run.console, row, 2, 79)) << "row " << row;
    const std::string prompt = "[Y]es, this is me! or [N]o, this is not me.";
    EXPECT_EQ(TextAt(run.console, 20, 2, 78), Blanks(18) + prompt + Blanks(78 - 18 - 43));
  }
}

TEST(Criteria, LineFormats) {
  for (int number = 1; number <= 20; ++number) {
    SCOPED_TRACE("criterion " + std::to_string(number));
    const std::span<const std::string_view> lines = CriterionLines(number);
    const auto gap = std::find(lines.begin(), lines.end(), std::string_view{});
    ASSERT_NE(gap, lines.end()) << "an empty line parts statement and commentary";
    const std::vector<std::string_view> statement(lines.begin(), gap);
    const std::vector<std::string_view> commentary(gap + 1, lines.end());
    EXPECT_GE(statement.size(), 1u);
    EXPECT_LE(statement.size(), 3u);
    EXPECT_GE(commentary.size(), 2u);
    EXPECT_LE(commentary.size(), 7u);

    // The number's period is the sixth character, followed by two blanks.
    const std::string number_text = std::to_string(number) + ".  ";
    EXPECT_EQ(std::string(statement[0].substr(0, 8)),
              Blanks(5 - static_cast<int>(std::to_string(number).size())) + number_text);
    EXPECT_NE(statement[0][8], ' ');
    EXPECT_EQ(commentary[0].substr(0, 8), Blanks(8));
    EXPECT_NE(commentary[0][8], ' ');
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string_view line = lines[i];
      EXPECT_LE(line.size(), 69u) << "line " << i;
      if (line.empty()) continue;
      EXPECT_NE(line.back(), ' ') << "line " << i;
      const bool first = i == 0 || lines[i - 1].empty();
      if (!first) {
        EXPECT_NE(line.front(), ' ') << "continuation line " << i << " starts at the line's start";
      }
      // Quotation marks come in pairs on a line.
      EXPECT_EQ(std::count(line.begin(), line.end(), '"') % 2, 0) << "line " << i;
    }
  }
}

TEST(Criteria, QuotedPhrasesWhereExpected) {
  for (int number = 1; number <= 20; ++number) {
    int quotes = 0, most_on_a_line = 0;
    for (std::string_view line : CriterionLines(number)) {
      const int on_line = static_cast<int>(std::count(line.begin(), line.end(), '"'));
      quotes += on_line;
      most_on_a_line = std::max(most_on_a_line, on_line);
    }
    const bool quoted =
        number == 1 || number == 2 || number == 8 || number == 9 || number == 11 || number == 16;
    EXPECT_EQ(quotes > 0, quoted) << "criterion " << number;
    if (number == 11) {
      EXPECT_EQ(most_on_a_line, 4) << "two quoted phrases on one line";
    }
  }
}

TEST(Criteria, NoLeftoversFromTheCriterionBefore) {
  // Each criterion reached through all those before it: rows 7 to 17 hold
  // the side borders, its own lines from column 6, and blanks, all light
  // grey on blue where not frame; every other row is as on the first
  // criterion screen.
  QuestionnaireRun first(KeysToCriterion(1));
  first.Start();
  for (int number = 2; number <= 20; ++number) {
    SCOPED_TRACE("criterion " + std::to_string(number));
    QuestionnaireRun run(KeysToCriterion(number));
    run.Start();
    ASSERT_EQ(run.status, kStillWaiting);
    const std::span<const std::string_view> lines = CriterionLines(number);
    for (int row = 1; row <= kScreenRows; ++row) {
      if (row < 7 || row > 17) {
        ASSERT_EQ(run.console.RowText(row), first.console.RowText(row)) << "row " << row << "\n"
                                                                        << run.console.Dump();
        continue;
      }
      const std::size_t line = static_cast<std::size_t>(row - 7);
      std::string expected = "\xBA" + Blanks(78) + "\xBA";
      if (line < lines.size()) expected.replace(5, lines[line].size(), lines[line]);
      ASSERT_EQ(run.console.RowText(row), expected) << "row " << row << "\n" << run.console.Dump();
      for (int column = 2; column <= 79; ++column) {
        ASSERT_EQ(run.console.At(row, column).background, kBlue)
            << "row " << row << ", column " << column;
        if (run.console.At(row, column).character != ' ') {
          ASSERT_EQ(run.console.At(row, column).foreground, kLightGrey)
              << "row " << row << ", column " << column;
        }
      }
    }
  }
}

}  // namespace
}  // namespace adq::testing
