#include "console/terminal/screen_renderer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

#include "console/terminal/utf8.h"
#include "console/terminal/control_sequences.h"

namespace adq {
namespace {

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

// A row goes into a buffer of its own (control_sequences.h's writers). A cell
// takes at most a move, a colour change and its character (an erase, a move,
// a colour change and ESC [ n X), so the worst case of a row fits the
// buffer; the bytes go through a char* kept in a local rather than a member,
// which a write through a char* could change as far as the compiler knows.
constexpr std::size_t kMostBytesPerRow =
    kScreenColumns * (std::size_t{kLongestMove} + sizeof(SgrBytes::bytes) + sizeof(Utf8Bytes::bytes));

// A blank shows no foreground: one whose only change is its foreground looks
// the same, and writing or erasing one needs only its background.
bool IsBlank(const PageCell& cell) { return cell.character == ' '; }

bool LooksAlike(const PageCell& a, const PageCell& b) {
  return a.character == b.character && a.background == b.background && (IsBlank(a) || a.foreground == b.foreground);
}

}  // namespace

ScreenRenderer::ScreenRenderer(int terminal_columns, RendererSettings settings)
    : terminal_columns_(terminal_columns), erase_(settings.erase), colour_changes_(&SgrChanges(settings.colours)) {}

void ScreenRenderer::Clear(std::string& out) {
  out += kClearTerminal;
  pen_ = {};
  cursor_ = {1, 1};
  front_known_ = false;
}

// The shortest way along the column, `down` rows (up when negative): line
// feeds for a few rows down (raw mode sends them as they are, and none goes
// below row 25, so none scrolls), else ESC [ n B or ESC [ n A.
ScreenRenderer::Move ScreenRenderer::VerticalMove(int down) {
  if (down == 0) return {false, Vertical::kNone, Horizontal::kNone, 0};
  if (down < 0) return {false, Vertical::kUp, Horizontal::kNone, RelativeLength(-down)};
  if (down < RelativeLength(down)) return {false, Vertical::kLineFeeds, Horizontal::kNone, down};
  return {false, Vertical::kDown, Horizontal::kNone, RelativeLength(down)};
}

// Weighed in this order, a later one taken only when strictly shorter:
// ESC [ r ; c H; CR and up or down, to column 1; straight up or down; right
// or left along the row; up or down and ESC [ c G, to column c.
ScreenRenderer::Move ScreenRenderer::CheapestMove(const Cursor& from, int row, int column) {
  if (row == from.row && column == from.column) return {false, Vertical::kNone, Horizontal::kNone, 0};
  Move best{true, Vertical::kNone, Horizontal::kNone, AbsoluteLength(row, column)};
  if (from.row == 0) return best;
  const Move vertical = VerticalMove(row - from.row);
  if (column == 1) KeepIfShorter(best, {false, vertical.vertical, Horizontal::kCarriageReturn, vertical.length + 1});
  const int right = column - from.column;
  if (from.column != 0 && right == 0) KeepIfShorter(best, vertical);
  if (from.column != 0 && row == from.row && right > 0) {
    KeepIfShorter(best, {false, Vertical::kNone, Horizontal::kRight, RelativeLength(right)});
  }
  if (from.column != 0 && row == from.row && right < 0) {
    KeepIfShorter(best, {false, Vertical::kNone, Horizontal::kLeft, RelativeLength(-right)});
  }
  KeepIfShorter(best, {false, vertical.vertical, Horizontal::kToColumn, vertical.length + RelativeLength(column)});
  return best;
}

void ScreenRenderer::KeepIfShorter(Move& best, const Move& way) {
  if (way.length < best.length) best = way;
}

char* ScreenRenderer::WriteMove(const Move& move, const Cursor& from, int row, int column, char* out) {
  if (move.absolute) return PutCursorPosition(out, row, column);
  const int right = column - from.column;
  if (move.horizontal == Horizontal::kCarriageReturn) out = Put(out, '\r');
  out = WriteVertical(move.vertical, row - from.row, out);
  switch (move.horizontal) {
    case Horizontal::kNone:
    case Horizontal::kCarriageReturn:
      return out;
    case Horizontal::kRight:
      return PutRelative(out, right, 'C');
    case Horizontal::kLeft:
      return PutRelative(out, -right, 'D');
    case Horizontal::kToColumn:
      return PutRelative(out, column, 'G');
  }
  return out;
}

char* ScreenRenderer::WriteVertical(Vertical vertical, int down, char* out) {
  switch (vertical) {
    case Vertical::kNone:
      return out;
    case Vertical::kLineFeeds:
      for (int i = 0; i < down; ++i) out = Put(out, '\n');
      return out;
    case Vertical::kDown:
      return PutRelative(out, down, 'B');
    case Vertical::kUp:
      return PutRelative(out, -down, 'A');
  }
  return out;
}

int ScreenRenderer::ColumnAfter(int column) const {
  if (column < kScreenColumns) return column + 1;
  if (terminal_columns_ == kScreenColumns) return kScreenColumns;  // autowrap off: it stays
  if (terminal_columns_ > kScreenColumns) return kScreenColumns + 1;
  return 0;
}

bool ScreenRenderer::PenFits(const Pen& pen, const PageCell& cell) {
  return pen.background == cell.background && (IsBlank(cell) || pen.foreground == cell.foreground);
}

ScreenRenderer::Pen ScreenRenderer::PenAfter(const Pen& pen, const PageCell& cell) {
  return {IsBlank(cell) ? pen.foreground : cell.foreground, cell.background};
}

// The colours `cell` needs, changing only what differs from `pen`; both
// changes go in one SGR.
const SgrBytes& ScreenRenderer::ColourChange(const Pen& pen, const PageCell& cell) const {
  const bool foreground = !IsBlank(cell) && pen.foreground != cell.foreground;
  return SgrChange(*colour_changes_, foreground ? cell.foreground : -1,
                   pen.background != cell.background ? cell.background : -1);
}

char* ScreenRenderer::PaintRun(const PageCell* cells, int count, Pen& pen, char* out) const {
  Pen local = pen;  // in registers, for the reason the writers take a char*
  for (int i = 0; i < count; ++i) {
    const PageCell& cell = cells[i];
    if (!PenFits(local, cell)) {
      out = Put(out, ColourChange(local, cell));
      local = PenAfter(local, cell);
    }
    out = Put(out, kCp437Utf8[cell.character]);
  }
  pen = local;
  return out;
}

int ScreenRenderer::PaintLength(const PageCell* cells, int count, Pen& pen) const {
  int length = 0;
  for (int i = 0; i < count; ++i) {
    if (!PenFits(pen, cells[i])) {
      length += ColourChange(pen, cells[i]).size;
      pen = PenAfter(pen, cells[i]);
    }
    length += kCp437Utf8[cells[i].character].size;
  }
  return length;
}

// A row being brought up to date: the page's cells, and for each column
// whether it changed and the first changed column after it, worked out once.
struct ScreenRenderer::Row {
  Row(int row, const PageCell* page_cells, const PageCell* shown) : number(row), cells(page_cells) {
    for (int column = kScreenColumns; column >= 1; --column) {
      const auto at = static_cast<std::size_t>(column);
      changed[at] = shown == nullptr || !LooksAlike(shown[column - 1], cells[column - 1]);
      next_change[at - 1] = changed[at] ? column : next_change[at];
    }
  }
  const PageCell& Cell(int column) const { return cells[column - 1]; }
  bool Changed(int column) const { return changed[static_cast<std::size_t>(column)]; }
  bool Blank(int column) const { return IsBlank(Cell(column)); }
  // The first changed column after `column` (0 for the row's first), 0 when none.
  int NextChange(int column) const { return next_change[static_cast<std::size_t>(column)]; }

  int number;
  const PageCell* cells;
  std::array<bool, kScreenColumns + 1> changed{};
  std::array<int, kScreenColumns + 1> next_change{};
};

// Columns `first` to `last` of a row, all of one kind: unchanged cells;
// changed blanks on one background; other changed cells.
struct ScreenRenderer::Segment {
  int first;
  int last;
  bool changed;
  bool blanks;
};

// A way to bring a segment up to date, what it costs, and the last column it
// brings up to date (an erase may reach past the segment).
struct ScreenRenderer::Choice {
  Way way;
  int cost;
  int last;
};

// Whether `column` belongs to the changed segment as far as it goes.
bool ScreenRenderer::SameKind(const Row& row, const Segment& segment, int column) {
  if (!row.Changed(column) || row.Blank(column) != segment.blanks) return false;
  return !segment.blanks || row.Cell(column).background == row.Cell(segment.first).background;
}

ScreenRenderer::Segment ScreenRenderer::SegmentAt(const Row& row, int first) {
  if (!row.Changed(first)) {
    const int next = row.NextChange(first);
    return {first, next == 0 ? kScreenColumns : next - 1, false, false};
  }
  Segment segment{first, first, true, row.Blank(first)};
  while (segment.last < kScreenColumns && SameKind(row, segment, segment.last + 1)) ++segment.last;
  return segment;
}

// The cost model. A row's cells from its first change (or from the cursor,
// when it stands before that on the row) to its last change fall into
// segments (SegmentAt). Each segment is brought to what the page shows in
// one of three ways:
//   move past  leave it as it is (unchanged cells only);
//   rewrite    write its cells;
//   erase      ECH over the blanks on its background from its start to the
//              last changed one among them, or EL where they reach column 80
//              of a terminal exactly 80 wide (changed blanks, on terminals
//              that erase in the current background only).
// A way costs the bytes it sends (the cursor move to the segment's start
// included, for the two that write), plus what it then takes to get ready
// for the next changed cell of the row: the cursor move there from where it
// leaves the cursor, and the colour change from the pen it leaves. The
// cheapest way is taken; on a tie the one listed first.
ScreenRenderer::Choice ScreenRenderer::Choose(const Row& row, const Segment& segment, int move_in) const {
  if (!segment.changed) {
    const Choice move_past{Way::kMovePast, ReadyCost(row, segment.last, cursor_, pen_), segment.last};
    // Rewriting costs at least a byte a cell: not worked out when moving
    // past is no dearer.
    if (segment.last - segment.first + 1 >= move_past.cost) return move_past;
    return Cheaper(move_past, Rewrite(row, segment, move_in));
  }
  if (!segment.blanks || erase_ != EraseMode::kErase) return {Way::kRewrite, 0, segment.last};
  return Cheaper(Rewrite(row, segment, move_in), Erase(row, segment, move_in));
}

ScreenRenderer::Choice ScreenRenderer::Cheaper(const Choice& listed_first, const Choice& other) {
  return other.cost < listed_first.cost ? other : listed_first;
}

ScreenRenderer::Choice ScreenRenderer::Rewrite(const Row& row, const Segment& segment, int move_in) const {
  Pen pen = pen_;
  const int paint = PaintLength(&row.Cell(segment.first), segment.last - segment.first + 1, pen);
  const int ready = ReadyCost(row, segment.last, {row.number, ColumnAfter(segment.last)}, pen);
  return {Way::kRewrite, move_in + paint + ready, segment.last};
}

ScreenRenderer::Choice ScreenRenderer::Erase(const Row& row, const Segment& segment, int move_in) const {
  const PageCell& blank = row.Cell(segment.first);
  // The blanks on its background from its start, changed or not.
  int run_end = segment.first;
  while (run_end < kScreenColumns && row.Blank(run_end + 1) && row.Cell(run_end + 1).background == blank.background) {
    ++run_end;
  }
  int last = run_end == kScreenColumns && ErasesToTheEnd() ? kScreenColumns : segment.first;
  for (int column = segment.first; column <= run_end; ++column) {
    if (row.Changed(column)) last = std::max(last, column);
  }
  const int cost = move_in + ColourChange(pen_, blank).size + EraseLength(segment.first, last) +
                   ReadyCost(row, last, {row.number, segment.first}, PenAfter(pen_, blank));
  return {Way::kErase, cost, last};
}

int ScreenRenderer::ReadyCost(const Row& row, int column, const Cursor& cursor, const Pen& pen) const {
  const int next = row.NextChange(column);
  if (next == 0) return 0;
  return CheapestMove(cursor, row.number, next).length + ColourChange(pen, row.Cell(next)).size;
}

bool ScreenRenderer::ErasesToTheEnd() const { return terminal_columns_ == kScreenColumns; }

// ESC [ K where the erase reaches column 80 of a terminal exactly 80 wide,
// else ESC [ n X.
int ScreenRenderer::EraseLength(int first, int last) const {
  return last == kScreenColumns && ErasesToTheEnd() ? 3 : RelativeLength(last - first + 1);
}

char* ScreenRenderer::Send(const Row& row, const Segment& segment, const Choice& choice, const Move& move_in,
                           char* out) {
  if (choice.way == Way::kMovePast) return out;
  out = WriteMove(move_in, cursor_, row.number, segment.first, out);
  cursor_ = {row.number, segment.first};
  if (choice.way == Way::kRewrite) {
    out = PaintRun(&row.Cell(segment.first), segment.last - segment.first + 1, pen_, out);
    cursor_.column = ColumnAfter(segment.last);
    return out;
  }
  const PageCell& blank = row.Cell(segment.first);
  out = Put(out, ColourChange(pen_, blank));
  pen_ = PenAfter(pen_, blank);
  if (choice.last == kScreenColumns && ErasesToTheEnd()) return Put(out, "\x1b[K");
  return PutRelative(out, choice.last - segment.first + 1, 'X');
}

char* ScreenRenderer::RenderRow(const Row& row, char* out) {
  int first = row.NextChange(0);
  // Cells between the cursor and the first change can be cheaper rewritten
  // than moved past, like any others.
  if (cursor_.row == row.number && cursor_.column >= 1 && cursor_.column < first) first = cursor_.column;
  while (first != 0) {
    const Segment segment = SegmentAt(row, first);
    const Move move_in = CheapestMove(cursor_, row.number, first);
    const Choice choice = Choose(row, segment, move_in.length);
    out = Send(row, segment, choice, move_in, out);
    // The next segment, changed or not, while a change is still to come.
    first = row.NextChange(choice.last) != 0 ? choice.last + 1 : 0;
  }
  return out;
}

void ScreenRenderer::Render(const Page& page, std::string& out) {
  for (int row = 1; row <= kScreenRows; ++row) {
    const PageCell* cells = &page.At(row, 1);
    const PageCell* shown = front_known_ ? &front_.At(row, 1) : nullptr;
    // Most rows of a new screen are as the terminal shows them already.
    if (shown != nullptr && std::memcmp(cells, shown, kScreenColumns * sizeof(PageCell)) == 0) continue;
    char bytes[kMostBytesPerRow];
    char* end = RenderRow(Row(row, cells, shown), bytes);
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
  char* end = WriteMove(CheapestMove(cursor_, row, column), cursor_, row, column, bytes);
  out.append(bytes, static_cast<std::size_t>(end - bytes));
  cursor_ = {row, column};
}

}  // namespace adq
