#include "console/screen_renderer.h"

#include "console/ansi_colors.h"
#include "console/cp437.h"

namespace adq {
namespace {

constexpr char kClear[] = "\x1b[0m\x1b[H\x1b[2J";
// Past this many unchanged cells, rewriting them never beats a cursor move.
constexpr int kLongestGapWorthRewriting = 10;

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

// ESC [ n <final>, n left out when it is 1 (the default).
std::string RelativeMove(int n, char final_byte) {
  std::string move = "\x1b[";
  if (n != 1) AppendNumber(move, n);
  move += final_byte;
  return move;
}

std::string AbsoluteMove(int row, int column) {
  if (row == 1 && column == 1) return "\x1b[H";
  std::string move = "\x1b[";
  AppendNumber(move, row);
  if (column != 1) {
    move += ';';
    AppendNumber(move, column);
  }
  move += 'H';
  return move;
}

}  // namespace

// The colours `cell` needs, changing only what differs from `pen`; both
// changes go in one SGR. A blank gets its foreground too, so that the
// terminal holds the page cell for cell.
template <typename PenT>
static void AppendColours(PenT& pen, const PageCell& cell, std::string& out) {
  const bool foreground_changes = pen.foreground != cell.foreground;
  const bool background_changes = pen.background != cell.background;
  if (!foreground_changes && !background_changes) return;
  out += "\x1b[";
  if (foreground_changes) AppendNumber(out, SgrForeground(cell.foreground));
  if (foreground_changes && background_changes) out += ';';
  if (background_changes) AppendNumber(out, SgrBackground(cell.background));
  out += 'm';
  pen.foreground = cell.foreground;
  pen.background = cell.background;
}

// Code page 437 agrees with ASCII on the printable characters.
static void AppendCharacter(unsigned char c, std::string& out) {
  if (c >= 0x20 && c < 0x7f) {
    out += static_cast<char>(c);
  } else {
    AppendUtf8(out, Cp437ToUnicode(c));
  }
}

void ScreenRenderer::Clear(std::string& out) {
  out += kClear;
  pen_ = {};
  cursor_row_ = 1;
  cursor_column_ = 1;
  front_known_ = false;
}

std::string ScreenRenderer::CheapestMove(int row, int column) const {
  if (row == cursor_row_ && column == cursor_column_) return {};
  std::string best = AbsoluteMove(row, column);
  const auto consider = [&best](std::string move) {
    if (move.size() < best.size()) best = std::move(move);
  };
  if (cursor_row_ != 0) {
    const int down = row - cursor_row_;
    const std::string vertical = down > 0 ? RelativeMove(down, 'B') : down < 0 ? RelativeMove(-down, 'A') : "";
    if (column == 1) consider("\r" + vertical);
    if (cursor_column_ != 0) {
      const int right = column - cursor_column_;
      if (right == 0) consider(vertical);
      if (down == 0 && right > 0) consider(RelativeMove(right, 'C'));
      if (down == 0 && right < 0) consider(RelativeMove(-right, 'D'));
    }
  }
  return best;
}

void ScreenRenderer::Advance(int column) {
  if (column < kScreenColumns) {
    cursor_column_ = column + 1;
  } else if (terminal_columns_ == kScreenColumns) {
    cursor_column_ = kScreenColumns;  // autowrap off: it stays
  } else if (terminal_columns_ > kScreenColumns) {
    cursor_column_ = kScreenColumns + 1;
  } else {
    cursor_column_ = 0;
  }
}

void ScreenRenderer::Paint(int row, int column, const PageCell& cell, std::string& out) {
  AppendColours(pen_, cell, out);
  AppendCharacter(cell.character, out);
  front_.At(row, column) = cell;
  Advance(column);
}

void ScreenRenderer::Render(const Page& page, std::string& out) {
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const PageCell& cell = page.At(row, column);
      if (front_known_ && front_.At(row, column) == cell) continue;

      std::string move = CheapestMove(row, column);
      // A few unchanged cells between two changes on a row can cost less
      // rewritten than jumped over.
      const int gap = column - cursor_column_;
      if (!move.empty() && row == cursor_row_ && cursor_column_ != 0 && gap > 0 && gap <= kLongestGapWorthRewriting) {
        Pen pen = pen_;
        std::string rewrite;
        for (int c = cursor_column_; c < column; ++c) {
          AppendColours(pen, page.At(row, c), rewrite);
          AppendCharacter(page.At(row, c).character, rewrite);
        }
        std::string colours_after_rewrite, colours_after_move;
        Pen pen_after_move = pen_;
        AppendColours(pen, cell, colours_after_rewrite);
        AppendColours(pen_after_move, cell, colours_after_move);
        if (rewrite.size() + colours_after_rewrite.size() < move.size() + colours_after_move.size()) {
          for (int c = cursor_column_; c < column; ++c) Paint(row, c, page.At(row, c), out);
          move.clear();
        }
      }
      out += move;
      cursor_row_ = row;
      cursor_column_ = column;
      Paint(row, column, cell, out);
    }
  }
  front_known_ = true;
}

void ScreenRenderer::MoveCursor(int row, int column, std::string& out) {
  row = row < 1 ? 1 : row > kScreenRows ? kScreenRows : row;
  column = column < 1 ? 1 : column > kScreenColumns ? kScreenColumns : column;
  out += CheapestMove(row, column);
  cursor_row_ = row;
  cursor_column_ = column;
}

}  // namespace adq
