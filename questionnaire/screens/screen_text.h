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

// A centred line of L characters starts at column floor((81 - L) / 2) + 1;
// when 80 - L is odd the extra blank goes to the left.
constexpr int CenteredColumn(std::size_t length) {
  return (81 - static_cast<int>(length)) / 2 + 1;
}

constexpr ScreenText Centered(int row, int color, std::string_view text) {
  return {row, CenteredColumn(text.size()), color, text};
}

// Each text: move to its place (unless it follows on), set its colour on
// blue, write it.
void DrawScreenTexts(Console& console, std::span<const ScreenText> texts);

}  // namespace adq
