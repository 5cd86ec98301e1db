// A screen's fixed content as data: texts with their place and colour, all
// on the blue page, drawn in order by one routine.
#pragma once

#include <span>
#include <string_view>

#include "console/console.h"

namespace adq {

struct ScreenText {
  // Row 0 and column 0: write on where the previous text ended.
  int row;
  int column;
  int color;
  std::string_view text;
};

inline constexpr int kHere = 0;

// A block of the page, its first and last rows and columns included.
struct ScreenArea {
  int first_row;
  int last_row;
  int first_column;
  int last_column;

  constexpr std::size_t Rows() const { return static_cast<std::size_t>(last_row - first_row + 1); }
  constexpr int Columns() const { return last_column - first_column + 1; }
};

// A centred line of L characters starts at column floor((81 - L) / 2) + 1;
// when 80 - L is odd the extra blank goes to the left.
constexpr int CenteredColumn(std::size_t length) { return (81 - static_cast<int>(length)) / 2 + 1; }

constexpr ScreenText Centered(int row, int color, std::string_view text) {
  return {row, CenteredColumn(text.size()), color, text};
}

// Each text: move to its place (unless it follows on), set its colour on
// blue, write it.
void DrawScreenTexts(Console& console, std::span<const ScreenText> texts);

}  // namespace adq
