// Holds a drawn page against a layout table: each text's row, start column,
// length and colour, the frame round it, and blank blue everywhere else.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "testing/memory_console.h"

namespace adq::testing {

struct LayoutText {
  int row;
  int column;
  int length;
  int color;
  std::string_view exact = {};  // the text itself, where it is fixed
  int leading_blanks = 0;       // blanks the text starts with
  int trailing_blanks = 0;      // blanks the text ends with
};

inline unsigned char FrameCharacter(int row, int column, int bottom) {
  const bool top = row == 1, base = row == bottom, left = column == 1, right = column == 80;
  if (top && left) return 201;
  if (top && right) return 187;
  if (base && left) return 200;
  if (base && right) return 188;
  if (top || base) return 205;
  if (row < bottom && (left || right)) return 186;
  return ' ';
}

inline void ExpectLayout(const MemoryConsole& console, int bottom,
                         const std::vector<LayoutText>& texts) {
  std::vector<std::vector<int>> owner(kScreenRows + 1, std::vector<int>(kScreenColumns + 1, -1));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const LayoutText& t = texts[i];
    SCOPED_TRACE("text at row " + std::to_string(t.row) + ", column " + std::to_string(t.column));
    const std::string drawn = console.RowText(t.row).substr(t.column - 1, t.length);
    if (!t.exact.empty()) {
      EXPECT_EQ(t.exact.size(), static_cast<std::size_t>(t.length));
      EXPECT_EQ(drawn, t.exact) << console.Dump();
    }
    // Its length: the text's first and last characters are where the table
    // says, given its own leading and trailing blanks.
    EXPECT_EQ(drawn.find_first_not_of(' '), static_cast<std::size_t>(t.leading_blanks))
        << console.Dump();
    EXPECT_EQ(drawn.find_last_not_of(' '),
              static_cast<std::size_t>(t.length - 1 - t.trailing_blanks))
        << console.Dump();
    for (int column = t.column; column < t.column + t.length; ++column) {
      const MemoryConsole::Cell& cell = console.At(t.row, column);
      EXPECT_EQ(cell.foreground, t.color) << "column " << column << "\n" << console.Dump();
      EXPECT_EQ(cell.background, kBlue) << "column " << column;
      owner[t.row][column] = static_cast<int>(i);
    }
  }
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      if (owner[row][column] >= 0) continue;
      const MemoryConsole::Cell& cell = console.At(row, column);
      const unsigned char expected = FrameCharacter(row, column, bottom);
      ASSERT_EQ(cell.character, expected)
          << "stray character at row " << row << ", column " << column << "\n"
          << console.Dump();
      EXPECT_EQ(cell.background, kBlue) << "row " << row << ", column " << column;
      if (expected != ' ') {
        EXPECT_EQ(cell.foreground, kBrightWhite) << "row " << row << ", column " << column;
      }
    }
  }
}

}  // namespace adq::testing
