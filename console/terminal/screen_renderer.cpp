#include "console/terminal/screen_renderer.h"

#include <cstring>
#include <type_traits>

#include "console/terminal/ansi_colors.h"
#include "console/cp437.h"

namespace adq {
namespace {

constexpr char kClear[] = "\x1b[0m\x1b[H\x1b[2J";
// Past this many unchanged cells, rewriting them never beats a cursor move.
constexpr int kLongestGapWorthRewriting = 10;

// Rows are compared with memcmp, so a cell must be its bytes and no padding.
static_assert(std::has_unique_object_representations_v<PageCell>);

// Cursor moves and positions stay below 1000.
constexpr int Digits(int n) { return n < 10 ? 1 : n < 100 ? 2 : 3; }

// ESC [ n <final>, n left out when it is 1 (the default).
constexpr int RelativeLength(int n) { return n == 1 ? 3 : 3 + Digits(n); }

// ESC [ r ; c H, c left out when 1, ESC [ H for the corner.
constexpr int AbsoluteLength(int row, int column) {
  if (row == 1 && column == 1) return 3;
  return 3 + Digits(row) + (column == 1 ? 0 : 1 + Digits(column));
}

// A chosen move is never longer than the absolute one it was weighed
// against, so no move is longer than this.
constexpr int kLongestMove = AbsoluteLength(kScreenRows, kScreenColumns);

// The colours `cell` needs, changing only what differs from `pen`; both
// changes go in one SGR. A blank gets its foreground too, so that the
// terminal holds the page cell for cell.
template <typename PenT>
const SgrBytes& ColourChange(const PenT& pen, const PageCell& cell) {
  return SgrChange(pen.foreground != cell.foreground ? cell.foreground : -1,
                   pen.background != cell.background ? cell.background : -1);
}

// Writers into a row's buffer. A cell takes at most a move, a colour change
// and its character, so the worst case of a row fits the buffer; the bytes
// go through a char* kept in a local rather than a member, which a write
// through a char* could change as far as the compiler knows.
constexpr std::size_t kMostBytesPerRow =
    kScreenColumns * (std::size_t{kLongestMove} + sizeof(SgrBytes::bytes) + sizeof(Cp437Utf8Bytes::bytes));

char* Put(char* out, char c) {
  *out = c;
  return out + 1;
}
template <std::size_t N>
char* Put(char* out, const char (&literal)[N]) {
  std::memcpy(out, literal, N - 1);  // without its NUL
  return out + N - 1;
}
// The whole table entry is copied, a constant size, `size` bytes of it kept.
template <std::size_t N>
char* Put(char* out, const PaddedBytes<N>& bytes) {
  std::memcpy(out, bytes.bytes, N);
  return out + bytes.size;
}
char* PutNumber(char* out, int n) {
  if (n >= 100) out = Put(out, static_cast<char>('0' + n / 100));
  if (n >= 10) out = Put(out, static_cast<char>('0' + n / 10 % 10));
  return Put(out, static_cast<char>('0' + n % 10));
}
// ESC [ n <final>, n left out when it is 1.
char* PutRelative(char* out, int n, char final_byte) {
  out = Put(out, "\x1b[");
  if (n != 1) out = PutNumber(out, n);
  return Put(out, final_byte);
}

}  // namespace

void ScreenRenderer::Clear(std::string& out) {
  out += kClear;
  pen_ = {};
  cursor_row_ = 1;
  cursor_column_ = 1;
  front_known_ = false;
}

// Weighed in this order, a later one taken only when strictly shorter:
// ESC [ r ; c H; CR then up or down, to column 1; straight up or down; right
// or left along the row.
ScreenRenderer::Move ScreenRenderer::CheapestMove(int row, int column) const {
  if (row == cursor_row_ && column == cursor_column_) return {MoveKind::kNone, 0};
  Move best{MoveKind::kAbsolute, AbsoluteLength(row, column)};
  const auto consider = [&best](MoveKind kind, int length) {
    if (length < best.length) best = {kind, length};
  };
  if (cursor_row_ != 0) {
    const int down = row - cursor_row_;
    const int vertical = down == 0 ? 0 : RelativeLength(down > 0 ? down : -down);
    if (column == 1) consider(MoveKind::kCarriageReturn, 1 + vertical);
    if (cursor_column_ != 0) {
      const int right = column - cursor_column_;
      if (right == 0) consider(MoveKind::kVertical, vertical);
      if (down == 0 && right > 0) consider(MoveKind::kRight, RelativeLength(right));
      if (down == 0 && right < 0) consider(MoveKind::kLeft, RelativeLength(-right));
    }
  }
  return best;
}

char* ScreenRenderer::WriteMove(const Move& move, int row, int column, char* out) const {
  const int down = row - cursor_row_;
  const int right = column - cursor_column_;
  const auto vertical = [down](char* at) {
    if (down > 0) return PutRelative(at, down, 'B');
    if (down < 0) return PutRelative(at, -down, 'A');
    return at;
  };
  switch (move.kind) {
    case MoveKind::kNone:
      return out;
    case MoveKind::kAbsolute:
      out = Put(out, "\x1b[");
      if (row != 1 || column != 1) out = PutNumber(out, row);
      if (column != 1) out = PutNumber(Put(out, ';'), column);
      return Put(out, 'H');
    case MoveKind::kCarriageReturn:
      return vertical(Put(out, '\r'));
    case MoveKind::kVertical:
      return vertical(out);
    case MoveKind::kRight:
      return PutRelative(out, right, 'C');
    case MoveKind::kLeft:
      return PutRelative(out, -right, 'D');
  }
  return out;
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

char* ScreenRenderer::PaintRun(const PageCell* cells, int count, Pen& pen, char* out) {
  // Both colours as one number, so that each cell's are compared in one go;
  // the pen's are set together, so either both are known or neither.
  const auto colours = [](int foreground, int background) { return foreground < 0 ? -1 : foreground | background << 8; };
  Pen local = pen;  // in registers, for the reason the writers take a char*
  int local_colours = colours(local.foreground, local.background);
  for (int i = 0; i < count; ++i) {
    const PageCell& cell = cells[i];
    const int cell_colours = colours(cell.foreground, cell.background);
    if (cell_colours != local_colours) {
      out = Put(out, ColourChange(local, cell));
      local = {cell.foreground, cell.background};
      local_colours = cell_colours;
    }
    out = Put(out, kCp437Utf8[cell.character]);
  }
  pen = local;
  return out;
}

char* ScreenRenderer::GoTo(const PageCell* cells, int row, int column, char* out) {
  const Move move = CheapestMove(row, column);
  // A few unchanged cells between two changes on a row can cost less
  // rewritten than jumped over.
  const int gap = column - cursor_column_;
  bool rewrite_gap = false;
  if (move.kind != MoveKind::kNone && row == cursor_row_ && cursor_column_ != 0 && gap > 0 &&
      gap <= kLongestGapWorthRewriting) {
    Pen pen = pen_;
    std::size_t rewrite = 0;
    for (int c = cursor_column_; c < column; ++c) {
      const PageCell& unchanged = cells[c - 1];
      rewrite += ColourChange(pen, unchanged).size + kCp437Utf8[unchanged.character].size;
      pen = {unchanged.foreground, unchanged.background};
    }
    const PageCell& cell = cells[column - 1];
    rewrite += ColourChange(pen, cell).size;
    rewrite_gap = rewrite < static_cast<std::size_t>(move.length) + ColourChange(pen_, cell).size;
  }
  out = rewrite_gap ? PaintRun(&cells[cursor_column_ - 1], gap, pen_, out) : WriteMove(move, row, column, out);
  cursor_row_ = row;
  cursor_column_ = column;
  return out;
}

void ScreenRenderer::Render(const Page& page, std::string& out) {
  for (int row = 1; row <= kScreenRows; ++row) {
    const PageCell* cells = &page.At(row, 1);
    const PageCell* shown = &front_.At(row, 1);
    // Most rows of a new screen are as the terminal shows them already.
    if (front_known_ && std::memcmp(cells, shown, kScreenColumns * sizeof(PageCell)) == 0) continue;
    const auto changed = [&](int column) { return !front_known_ || shown[column - 1] != cells[column - 1]; };

    char bytes[kMostBytesPerRow];
    char* end = bytes;
    for (int column = 1; column <= kScreenColumns; ++column) {
      if (!changed(column)) continue;
      // A run of changed cells: the cursor goes to the first, then each
      // character leaves it on the next.
      int last = column;
      while (last < kScreenColumns && changed(last + 1)) ++last;
      end = GoTo(cells, row, column, end);
      end = PaintRun(&cells[column - 1], last - column + 1, pen_, end);
      Advance(last);
      column = last;
    }
    out.append(bytes, static_cast<std::size_t>(end - bytes));
  }
  // Every cell that differed has been sent.
  front_ = page;
  front_known_ = true;
}

void ScreenRenderer::MoveCursor(int row, int column, std::string& out) {
  row = row < 1 ? 1 : row > kScreenRows ? kScreenRows : row;
  column = column < 1 ? 1 : column > kScreenColumns ? kScreenColumns : column;
  char bytes[kLongestMove];
  char* end = WriteMove(CheapestMove(row, column), row, column, bytes);
  out.append(bytes, static_cast<std::size_t>(end - bytes));
  cursor_row_ = row;
  cursor_column_ = column;
}

}  // namespace adq
