#include "console/terminal/screen_renderer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

#include "console/terminal/control_sequences.h"
#include "console/terminal/cursor_moves.h"
#include "console/terminal/utf8.h"

namespace adq {
namespace {

// Rows are compared with memcmp, so a cell must be its bytes and no padding.
static_assert(std::has_unique_object_representations_v<PageCell>);
constexpr std::size_t kRowBytes = kScreenColumns * sizeof(PageCell);

// A cell takes at most a move, a colour change and its character (or an
// erase in their place).
constexpr std::size_t kMostBytesPerRow =
    kScreenColumns *
    (std::size_t{kLongestMove} + sizeof(SgrBytes::bytes) + sizeof(Utf8Bytes::bytes));

// A blank shows no foreground: one whose only change is its foreground looks
// the same, and writing or erasing one needs only its background.
bool IsBlank(const PageCell& cell) { return cell.character == ' '; }

bool LooksAlike(const PageCell& a, const PageCell& b) {
  return a == b || (IsBlank(a) && IsBlank(b) && a.background == b.background);
}

// What a row shows when that is not known: unlike any cell of a page.
const auto kUnknownRow = [] {
  std::array<PageCell, kScreenColumns> row;
  return row.fill({0, 0xff, 0xff}), row;
}();

// The colours the next character is written in.
struct Pen {
  int foreground;
  int background;
  bool Fits(const PageCell& cell) const {
    return cell.background == background && (IsBlank(cell) || cell.foreground == foreground);
  }
  Pen For(const PageCell& cell) const {
    return {IsBlank(cell) ? foreground : cell.foreground, cell.background};
  }
};

// What a row is to show, and what it shows.
struct Row {
  int number;
  const PageCell* cells;
  const PageCell* shown;
  const PageCell& Cell(int column) const { return cells[column - 1]; }
  // The first changed column from `column` on (past 80 when none), eight
  // cells at a time while their bytes are the same.
  int NextChange(int column) const {
    while (column + 7 <= kScreenColumns &&
           std::memcmp(&Cell(column), &shown[column - 1], 8 * sizeof(PageCell)) == 0)
      column += 8;
    while (column <= kScreenColumns && LooksAlike(Cell(column), shown[column - 1])) ++column;
    return column;
  }
};

}  // namespace

// The cost model, in bytes sent, applied one row at a time from left to
// right (rows that did not change passed over by one comparison before):
// - a cursor move is the shortest of those CheapestMove weighs;
// - changed cells are written, a colour change before a cell only where the
//   pen does not show it already (a blank needs only its background);
// - unchanged cells between the cursor and the next change are written
//   again when they need no colour change and take fewer bytes than
//   ESC [ n C over them, else moved over;
// - where blanks may be erased, four or more blanks on one background from a
//   changed one are erased (ESC [ n X to the last changed one among them, or
//   ESC [ K where they reach column 80 of a terminal exactly 80 wide) when
//   the erase and the move on from where it leaves the cursor take fewer
//   bytes than the spaces and the steps over the blanks that stay.
// The pen, the row and the cursor's column are kept in locals: as far as
// the compiler knows, a write through a char* could change a member.
class RowPainter {
 public:
  explicit RowPainter(ScreenRenderer& renderer)
      : renderer_(renderer), row_(renderer.cursor_row_), column_(renderer.cursor_column_) {}
  ~RowPainter() { renderer_.cursor_row_ = row_, renderer_.cursor_column_ = column_; }

  char* Paint(const Row row, char* out) {
    const bool erasing = renderer_.erase_ == EraseMode::kErase;
    Pen pen{renderer_.pen_foreground_, renderer_.pen_background_};
    int cursor = row_ == row.number ? column_ : 0;  // 0: not on this row, or not known
    int weighed_to = 0;  // the end of the blanks last weighed for an erase
    int column = row.NextChange(1);
    if (cursor >= 1 && cursor < column) column = cursor;
    while (column <= kScreenColumns) {
      const PageCell& cell = row.Cell(column);
      if (LooksAlike(cell, row.shown[column - 1])) {
        const int next = row.NextChange(column);
        if (next > kScreenColumns) break;
        if (cursor == column && GapCheaperWritten(row, pen, column, next)) {
          while (column < next) out = Put(out, kCp437Utf8[row.Cell(column++).character]);
          cursor = next;
        }
        column = next;
        continue;
      }
      if (erasing && IsBlank(cell) && column > weighed_to && MayErase(row, column)) {
        if (cursor != 0) column_ = cursor;
        if (const int next = Erase(row, pen, column, weighed_to, out)) {
          pen = pen.For(cell);
          cursor = column;
          column = next;
          continue;
        }
      }
      if (cursor != column) {
        if (cursor != 0) column_ = cursor;
        out = MoveTo(row.number, column, out);
        cursor = column;
      }
      if (!pen.Fits(cell)) {
        out = PutColors(pen, pen.For(cell), out);
        pen = pen.For(cell);
      }
      out = Put(out, kCp437Utf8[cell.character]);
      // Most changes are words in the pen's colours and the blanks between
      // them, needing no more; a character's two colours compared at once.
      const PageCell inked{' ', static_cast<std::uint8_t>(pen.foreground),
                           static_cast<std::uint8_t>(pen.background)};
      for (++column; column <= kScreenColumns; ++column) {
        const PageCell& next = row.Cell(column);
        const PageCell& was = row.shown[column - 1];
        if (IsBlank(next) ? next.background != inked.background || LooksAlike(next, was) ||
                                (erasing && MayErase(row, column))
                          : std::memcmp(&next.foreground, &inked.foreground, 2) != 0 || next == was)
          break;
        out = Put(out, kCp437Utf8[next.character]);
      }
      cursor = column;
    }
    if (cursor != 0) {
      // After column 80 (autowrap off): 80 on a terminal 80 wide, 81 wider.
      const int columns = renderer_.terminal_columns_;
      row_ = row.number;
      const int past = columns == kScreenColumns  ? columns
                       : columns > kScreenColumns ? kScreenColumns + 1
                                                  : 0;
      column_ = cursor <= kScreenColumns ? cursor : past;
    }
    renderer_.pen_foreground_ = pen.foreground;
    renderer_.pen_background_ = pen.background;
    return out;
  }

  char* MoveTo(int row, int column, char* out) {
    out = PutMove(CheapestMove(row_, column_, row, column), row_, column_, row, column, out);
    row_ = row;
    column_ = column;
    return out;
  }

 private:
  // Both changes in one SGR; a colour that stays left out.
  char* PutColors(Pen from, Pen to, char* out) const {
    return Put(out, SgrChange(*renderer_.color_changes_,
                              to.foreground != from.foreground ? to.foreground : -1,
                              to.background != from.background ? to.background : -1));
  }

  // Whether four blanks or more start at `first`: fewer are written, an
  // erase taking 3 bytes or more.
  static bool MayErase(const Row row, int first) {
    const PageCell& blank = row.Cell(first);
    return first + 3 <= kScreenColumns && LooksAlike(row.Cell(first + 1), blank) &&
           LooksAlike(row.Cell(first + 2), blank) && LooksAlike(row.Cell(first + 3), blank);
  }

  // Whether the unchanged cells from `first` up to the change at `next`
  // take fewer bytes written than the move over them.
  static bool GapCheaperWritten(const Row row, const Pen pen, int first, int next) {
    const int move = RelativeLength(next - first);
    if (next - first >= move) return false;
    int bytes = 0;
    for (int column = first; column < next; ++column) {
      if (!pen.Fits(row.Cell(column))) return false;
      bytes += kCp437Utf8[row.Cell(column).character].size;
    }
    return bytes < move;
  }

  // Erases the blanks on `first`'s background from there where that is
  // cheaper; the next changed column after them (past 80 when none), or 0
  // with nothing sent. `last` is left at the last of those blanks.
  int Erase(const Row row, const Pen pen, int first, int& last, char*& out) {
    const int background = row.Cell(first).background;
    int last_change = first - 1, spaces = 0, column = first;
    for (; column <= kScreenColumns; ++column) {
      const PageCell& cell = row.Cell(column);
      if (!IsBlank(cell) || cell.background != background) break;
      const PageCell& was = row.shown[column - 1];
      if (IsBlank(was) && was.background == background) continue;
      const int gap = column - last_change - 1;
      spaces += gap == 0 ? 1 : 1 + std::min(gap, RelativeLength(gap));
      last_change = column;
    }
    last = column - 1;
    const bool to_the_end = last == kScreenColumns && renderer_.terminal_columns_ == kScreenColumns;
    const int erased_to = to_the_end ? kScreenColumns : last_change;
    const int next = row.NextChange(erased_to + 1);
    int erase = to_the_end ? 3 : RelativeLength(erased_to - first + 1);
    if (next <= kScreenColumns) {
      erase += CheapestMove(row.number, first, row.number, next).length;
      spaces += CheapestMove(row.number, last_change + 1, row.number, next).length;
    }
    if (erase >= spaces) return 0;
    out = MoveTo(row.number, first, out);
    if (!pen.Fits(row.Cell(first))) out = PutColors(pen, pen.For(row.Cell(first)), out);
    out = to_the_end ? Put(out, "\x1b[K") : PutRelative(out, erased_to - first + 1, 'X');
    return next;
  }

  ScreenRenderer& renderer_;
  int row_;
  int column_;
};

ScreenRenderer::ScreenRenderer(int terminal_columns, RendererSettings settings)
    : terminal_columns_(terminal_columns),
      erase_(settings.erase),
      color_changes_(&SgrChanges(settings.colors)) {}

void ScreenRenderer::Clear(std::string& out) {
  out += kClearTerminal;
  pen_foreground_ = pen_background_ = -1;
  cursor_row_ = cursor_column_ = 1;
  front_known_ = false;
}

void ScreenRenderer::Render(const Page& page, std::string& out) {
  RowPainter painter(*this);
  for (int row = 1; row <= kScreenRows; ++row) {
    const PageCell* cells = &page.At(row, 1);
    PageCell* shown = &front_.At(row, 1);
    if (front_known_ && std::memcmp(cells, shown, kRowBytes) == 0) continue;
    char bytes[kMostBytesPerRow];
    const char* end = painter.Paint({row, cells, front_known_ ? shown : kUnknownRow.data()}, bytes);
    out.append(bytes, static_cast<std::size_t>(end - bytes));
    std::memcpy(shown, cells, kRowBytes);
  }
  front_known_ = true;
}

void ScreenRenderer::MoveCursor(int row, int column, std::string& out) {
  char bytes[kLongestMove];
  RowPainter painter(*this);
  const char* end =
      painter.MoveTo(std::clamp(row, 1, kScreenRows), std::clamp(column, 1, kScreenColumns), bytes);
  out.append(bytes, static_cast<std::size_t>(end - bytes));
}

}  // namespace adq
