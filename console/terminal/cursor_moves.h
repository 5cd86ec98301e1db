// Cursor moves as the terminal console sends them: the shortest way from
// where the cursor stands to a row and column of the page, its length
// worked out before anything is written.
#pragma once

#include <cstdlib>

#include "console/console.h"
#include "console/terminal/control_sequences.h"

namespace adq {

// No chosen move is longer than the absolute one it was weighed against.
inline constexpr int kLongestMove = CursorPositionLength(kScreenRows, kScreenColumns);

// A cursor move: ESC [ r ; c H (vertical 'H'), or a step along the column
// (LF, 'B', 'A') and one along the row (CR, 'C', 'D', 'G'), either of which
// may be none (0).
struct Move {
  char vertical;
  char horizontal;
  int length;  // bytes
};

// `down` rows (up when negative): line feeds while they are shorter (raw
// mode sends them as they are, and none goes below row 25, so none
// scrolls), else ESC [ n B or ESC [ n A.
inline Move VerticalMove(int down) {
  if (down == 0) return {0, 0, 0};
  if (down < 0) return {'A', 0, CsiLength(-down)};
  return down < CsiLength(down) ? Move{'\n', 0, down} : Move{'B', 0, CsiLength(down)};
}

// Weighed in this order, a later one taken only when strictly shorter:
// ESC [ r ; c H; CR and up or down, to column 1; straight up or down; right
// or left along the row; up or down and ESC [ c G. Row 0 or column 0: the
// cursor's place is not known.
inline Move CheapestMove(int from_row, int from_column, int row, int column) {
  if (row == from_row && column == from_column) return {0, 0, 0};
  Move best{'H', 0, CursorPositionLength(row, column)};
  const auto keep_if_shorter = [&best](Move way) {
    if (way.length < best.length) best = way;
  };
  if (from_row == 0) return best;
  const Move vertical = VerticalMove(row - from_row);
  if (column == 1) keep_if_shorter({vertical.vertical, '\r', vertical.length + 1});
  if (from_column == 0) return best;
  const int right = column - from_column;
  if (right == 0) keep_if_shorter(vertical);
  if (row == from_row && right != 0)
    keep_if_shorter({0, right > 0 ? 'C' : 'D', CsiLength(std::abs(right))});
  keep_if_shorter({vertical.vertical, 'G', vertical.length + CsiLength(column)});
  return best;
}

inline char* PutMove(const Move& move, int from_row, int from_column, int row, int column,
                     char* out) {
  if (move.vertical == 'H') return PutCursorPosition(out, row, column);
  if (move.horizontal == '\r') out = Put(out, '\r');
  if (move.vertical == '\n') {
    for (int i = from_row; i < row; ++i) out = Put(out, '\n');
  } else if (move.vertical != 0) {
    out = PutCsi(out, std::abs(row - from_row), move.vertical);
  }
  if (move.horizontal == 'G') return PutCsi(out, column, 'G');
  if (move.horizontal == 'C' || move.horizontal == 'D')
    out = PutCsi(out, std::abs(column - from_column), move.horizontal);
  return out;
}

}  // namespace adq
