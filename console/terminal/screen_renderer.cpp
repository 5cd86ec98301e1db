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

// EL: erases from the cursor to the end of the line, in the background
// colour of the pen (on the terminals that erase at all).
constexpr char kEraseToLineEnd[] = "\x1b[K";
constexpr int kEraseToLineEndLength = sizeof kEraseToLineEnd - 1;

// A blank shows no foreground: one whose only change is its foreground looks
// the same, and writing or erasing one needs only its background.
bool IsBlank(const PageCell& cell) { return cell.character == ' '; }

bool LooksAlike(const PageCell& a, const PageCell& b) {
  return a == b || (IsBlank(a) && IsBlank(b) && a.background == b.background);
}

// What a row shows when that is not known: unlike any cell of a page.
const std::array<PageCell, kScreenColumns> kUnknownRow = [] {
  std::array<PageCell, kScreenColumns> row;
  row.fill({0, 0xff, 0xff});
  return row;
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
  bool Changed(int column) const { return !LooksAlike(Cell(column), shown[column - 1]); }
  // The first changed column from `column` on; past 80 when none.
  int NextChange(int column) const {
    while (column <= kScreenColumns && !Changed(column)) ++column;
    return column;
  }
};

// The bytes of stepping over `cells` cells that stay as they are: the
// shorter of writing them again as they are and ESC [ n C over them.
int StepOverLength(int cells) { return cells == 0 ? 0 : std::min(cells, CsiLength(cells)); }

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
//
// A painter holds the terminal's cursor and pen while it appends bytes,
// and leaves them with the renderer when it is done.
class RowPainter {
 public:
  explicit RowPainter(ScreenRenderer& renderer)
      : renderer_(renderer),
        cursor_row_(renderer.cursor_row_),
        cursor_column_(renderer.cursor_column_),
        pen_{renderer.pen_foreground_, renderer.pen_background_} {}

  ~RowPainter() {
    renderer_.cursor_row_ = cursor_row_;
    renderer_.cursor_column_ = cursor_column_;
    renderer_.pen_foreground_ = pen_.foreground;
    renderer_.pen_background_ = pen_.background;
  }

  // Appends at `out` what brings the terminal's row to `row`; returns the
  // end of what it appended.
  char* Paint(const Row& row, char* out) {
    out_ = out;
    int last_weighed_blank = 0;  // the end of the blanks last weighed for an erase
    int column = FirstColumnToPaint(row);
    while (column <= kScreenColumns) {
      if (!row.Changed(column)) {
        column = PassUnchanged(row, column);
      } else if (const int after = EraseBlanks(row, column, last_weighed_blank)) {
        column = after;
      } else {
        PutCell(row, column);
        ++column;
      }
    }
    return out_;
  }

  // Appends at `out` the shortest move of the cursor to `row`, `column`;
  // returns the end of what it appended.
  char* MoveCursor(int row, int column, char* out) {
    out_ = out;
    MoveTo(row, column);
    return out_;
  }

 private:
  bool CursorAt(int row, int column) const {
    return cursor_row_ == row && cursor_column_ == column;
  }

  // Where the cursor stands after a character in column 80, autowrap off:
  // still in column 80 of a terminal exactly 80 wide, in column 81 of a
  // wider one; not known (0) when the width is not.
  int ColumnAfterTheLast() const {
    const int columns = renderer_.terminal_columns_;
    if (columns == kScreenColumns) return kScreenColumns;
    if (columns > kScreenColumns) return kScreenColumns + 1;
    return 0;
  }

  // The first change, or the cursor's column where it stands on the row
  // before that: the cells in between may take fewer bytes written again
  // than the move over them.
  int FirstColumnToPaint(const Row& row) const {
    const int first_change = row.NextChange(1);
    const bool cursor_before =
        cursor_row_ == row.number && cursor_column_ >= 1 && cursor_column_ < first_change;
    return cursor_before ? cursor_column_ : first_change;
  }

  void MoveTo(int row, int column) {
    const Move move = CheapestMove(cursor_row_, cursor_column_, row, column);
    out_ = PutMove(move, cursor_row_, cursor_column_, row, column, out_);
    cursor_row_ = row;
    cursor_column_ = column;
  }

  // Both colour changes in one SGR, a colour that stays left out; nothing
  // where the pen fits the cell already.
  void SetPenFor(const PageCell& cell) {
    if (pen_.Fits(cell)) return;
    const Pen to = pen_.For(cell);
    const int foreground = to.foreground != pen_.foreground ? to.foreground : -1;
    const int background = to.background != pen_.background ? to.background : -1;
    out_ = Put(out_, SgrChange(*renderer_.color_changes_, foreground, background));
    pen_ = to;
  }

  // A changed cell: the cursor brought to it, the pen set for it, and its
  // character.
  void PutCell(const Row& row, int column) {
    const PageCell& cell = row.Cell(column);
    MoveTo(row.number, column);
    SetPenFor(cell);
    out_ = Put(out_, kCp437Utf8[cell.character]);
    cursor_column_ = column < kScreenColumns ? column + 1 : ColumnAfterTheLast();
  }

  // The unchanged cells from `column` up to the next change: written again
  // from the cursor where that is shorter than the move over them, else
  // left for the next move to pass. The next change (past 80 when none).
  int PassUnchanged(const Row& row, int column) {
    const int next = row.NextChange(column);
    if (next > kScreenColumns) return next;
    if (!CursorAt(row.number, column)) return next;
    if (!GapCheaperWritten(row, column, next)) return next;
    for (; column < next; ++column) out_ = Put(out_, kCp437Utf8[row.Cell(column).character]);
    cursor_column_ = next;
    return next;
  }

  // Whether the unchanged cells from `first` up to the change at `next`
  // take fewer bytes written than the move over them.
  bool GapCheaperWritten(const Row& row, int first, int next) const {
    const int move = CsiLength(next - first);
    if (next - first >= move) return false;
    int bytes = 0;
    for (int column = first; column < next; ++column) {
      if (!pen_.Fits(row.Cell(column))) return false;
      bytes += kCp437Utf8[row.Cell(column).character].size;
    }
    return bytes < move;
  }

  // Whether four blanks or more on one background start at `first`: fewer
  // are written, an erase taking 3 bytes or more.
  static bool FourBlanksAt(const Row& row, int first) {
    if (!IsBlank(row.Cell(first))) return false;
    if (first + 3 > kScreenColumns) return false;
    for (int column = first + 1; column <= first + 3; ++column) {
      if (!LooksAlike(row.Cell(column), row.Cell(first))) return false;
    }
    return true;
  }

  // The blanks on one background from a changed one, as an erase weighs
  // them.
  struct BlankRun {
    int last;         // the last of them
    int last_change;  // the last of them that changed
    int spaces;       // the bytes of writing the changed ones, stepping over the others
  };

  static BlankRun WeighBlanks(const Row& row, int first) {
    const int background = row.Cell(first).background;
    BlankRun run{first, first, 1};
    for (int column = first + 1; column <= kScreenColumns; ++column) {
      const PageCell& cell = row.Cell(column);
      if (!IsBlank(cell)) break;
      if (cell.background != background) break;
      run.last = column;
      if (!row.Changed(column)) continue;
      run.spaces += StepOverLength(column - run.last_change - 1) + 1;
      run.last_change = column;
    }
    return run;
  }

  // The cost model's rule for erasing, for the changed cell at `first`:
  // where it starts four blanks or more not weighed yet, erases the blanks
  // on its background from there if that is shorter than writing them, and
  // returns the next change after them (past 80 when none); 0 with nothing
  // sent. `last_weighed_blank` is left at the last of those blanks, so that
  // each is weighed once.
  int EraseBlanks(const Row& row, int first, int& last_weighed_blank) {
    if (renderer_.erase_ != EraseMode::kErase) return 0;
    if (first <= last_weighed_blank) return 0;
    if (!FourBlanksAt(row, first)) return 0;
    const BlankRun blanks = WeighBlanks(row, first);
    last_weighed_blank = blanks.last;
    const bool to_the_end =
        blanks.last == kScreenColumns && renderer_.terminal_columns_ == kScreenColumns;
    const int erased_to = to_the_end ? kScreenColumns : blanks.last_change;
    const int next = row.NextChange(erased_to + 1);
    int erase = to_the_end ? kEraseToLineEndLength : CsiLength(erased_to - first + 1);
    int spaces = blanks.spaces;
    if (next <= kScreenColumns) {
      erase += CheapestMove(row.number, first, row.number, next).length;
      spaces += CheapestMove(row.number, blanks.last_change + 1, row.number, next).length;
    }
    if (erase >= spaces) return 0;
    MoveTo(row.number, first);
    SetPenFor(row.Cell(first));
    out_ = to_the_end ? Put(out_, kEraseToLineEnd) : PutCsi(out_, erased_to - first + 1, 'X');
    return next;
  }

  ScreenRenderer& renderer_;
  int cursor_row_;     // 0: not known
  int cursor_column_;  // 0: not known; 81 after column 80 of a wider terminal
  Pen pen_;
  char* out_ = nullptr;  // where the next byte goes
};

ScreenRenderer::ScreenRenderer(int terminal_columns, RendererSettings settings)
    : terminal_columns_(terminal_columns),
      erase_(settings.erase),
      color_changes_(&SgrChanges(settings.colors)) {}

void ScreenRenderer::Clear(std::string& out) {
  out += kClearTerminal;
  pen_foreground_ = -1;
  pen_background_ = -1;
  cursor_row_ = 1;
  cursor_column_ = 1;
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
  const char* end = painter.MoveCursor(std::clamp(row, 1, kScreenRows),
                                       std::clamp(column, 1, kScreenColumns), bytes);
  out.append(bytes, static_cast<std::size_t>(end - bytes));
}

}  // namespace adq
