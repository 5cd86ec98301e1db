#include "bench/lower_bound.h"

#include <vterm.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "console/terminal/ansi_colors.h"
#include "testing/utf8_text.h"

namespace adq::bench {
namespace {

constexpr int kRows = 25, kColumns = 80;
constexpr long kNever = std::numeric_limits<long>::max() / 4;

struct Pen {
  int foreground;
  int background;
  bool operator==(const Pen&) const = default;
};

// ESC [ n <final>, n left out where it is 1.
std::string Csi(int n, char final_byte) {
  return "\x1b[" + (n == 1 ? "" : std::to_string(n)) + final_byte;
}

std::string Repeated(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

template <typename Way>
void KeepShortest(std::string& best, const Way& way) {
  if (way.size() < best.size()) best = way;
}

// The shortest of the moves the model has from one place to another.
std::string Move(int from_row, int from_column, int row, int column) {
  if (from_row == row && from_column == column) return "";
  std::string best = "\x1b[" + (row == 1 ? "" : std::to_string(row)) +
                     (column == 1 ? "" : ";" + std::to_string(column)) + "H";
  std::vector<std::string> vertical = {Csi(row, 'd')},
                           horizontal = {Csi(column, 'G'), Csi(column, '`')};
  const int down = row - from_row, right = column - from_column;
  if (down == 0) vertical.emplace_back();
  if (down > 0) vertical.insert(vertical.end(), {Repeated('\n', down), Csi(down, 'B')});
  if (down < 0) vertical.push_back(Csi(-down, 'A'));
  if (right == 0) horizontal.emplace_back();
  if (right > 0) horizontal.push_back(Csi(right, 'C'));
  if (right < 0) horizontal.insert(horizontal.end(), {Csi(-right, 'D'), Repeated('\b', -right)});
  if (column == 1) horizontal.emplace_back("\r");
  for (const std::string& v : vertical) {
    for (const std::string& h : horizontal) KeepShortest(best, v + h);
  }
  return best;
}

// The 256-colour entry a PC colour is shown in.
int Entry(int pc) { return kPalette256Entry[static_cast<std::size_t>(pc & 15)]; }

std::string ColorChange(const Pen& from, const Pen& to) {
  std::string parameters;
  if (to.foreground != from.foreground) parameters = "38;5;" + std::to_string(Entry(to.foreground));
  if (to.background != from.background) {
    parameters += (parameters.empty() ? "48;5;" : ";48;5;") + std::to_string(Entry(to.background));
  }
  return parameters.empty() ? "" : "\x1b[" + parameters + "m";
}

std::string Utf8(char32_t c) {
  std::string out;
  AppendUtf8(out, c);
  return out;
}

bool IsBlank(const pty::ScreenCell& cell) { return cell.code_point == U' '; }

bool Fits(const Pen& pen, const pty::ScreenCell& cell) {
  return pen.background == cell.background && (IsBlank(cell) || pen.foreground == cell.foreground);
}

// A place in the search: cells before `column` of the row done, the cursor
// at `cursor`, in `pen`; the cheapest way there so far, and where from.
struct Node {
  long cost = kNever;
  int from = -1;  // index of the node before, -1 at the start
  std::string sent;
};

// The search's nodes, per row and pen: the cursor in column 1-80 with the
// cells before it done, or the row done (column 81) with the cursor in any
// column.
class Search {
 public:
  explicit Search(const std::vector<Pen>& pens) : pens_(pens), nodes_(Size()) {}
  std::size_t Size() const {
    return static_cast<std::size_t>(kRows + 1) * (2 * kColumns + 1) * pens_.size();
  }
  int Index(int row, int column, int cursor, std::size_t pen) const {
    const int slot = column <= kColumns ? column : kColumns + cursor;
    return static_cast<int>(
        (static_cast<std::size_t>(row) * (2 * kColumns + 1) + slot) * pens_.size() + pen);
  }
  void Relax(int from, int to, const std::string& sent) {
    const long cost = (from < 0 ? 0 : nodes_[static_cast<std::size_t>(from)].cost) +
                      static_cast<long>(sent.size());
    Node& node = nodes_[static_cast<std::size_t>(to)];
    if (from >= 0 && nodes_[static_cast<std::size_t>(from)].cost >= kNever) return;
    if (cost < node.cost) node = {cost, from, sent};
  }
  const Node& At(int index) const { return nodes_[static_cast<std::size_t>(index)]; }
  std::string Path(int last) const {
    std::vector<const std::string*> pieces;
    for (int at = last; at >= 0; at = At(at).from) pieces.push_back(&At(at).sent);
    std::string sent;
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) sent += **it;
    return sent;
  }

 private:
  std::vector<Pen> pens_;
  std::vector<Node> nodes_;
};

}  // namespace

bool LooksAlike(const pty::ScreenCell& a, const pty::ScreenCell& b) {
  return a.code_point == b.code_point && a.background == b.background && a.reverse == b.reverse &&
         (IsBlank(a) || (a.foreground == b.foreground && a.bold == b.bold));
}

Bound LowerBound(const pty::ScreenSnapshot& before, const TerminalState& state,
                 const pty::ScreenSnapshot& after, bool erases_in_color) {
  const auto changed = [&](int row, int column) {
    return !LooksAlike(after.At(row, column), before.At(row, column));
  };
  // The pens worth having: every colour a cell to be written needs, and the
  // one the terminal has.
  std::vector<int> foregrounds = {state.foreground}, backgrounds = {state.background};
  for (const pty::ScreenCell& cell : after.cells) {
    if (!IsBlank(cell)) foregrounds.push_back(cell.foreground);
    backgrounds.push_back(cell.background);
  }
  for (std::vector<int>* list : {&foregrounds, &backgrounds}) {
    std::sort(list->begin(), list->end());
    list->erase(std::unique(list->begin(), list->end()), list->end());
  }
  std::vector<Pen> pens;
  for (const int f : foregrounds) {
    for (const int b : backgrounds) pens.push_back({f, b});
  }
  Search search(pens);
  const auto start_pen = static_cast<std::size_t>(
      std::find(pens.begin(), pens.end(), Pen{state.foreground, state.background}) - pens.begin());
  // The ends of the last row worked on (row 81 of it: all its cells done),
  // or where the terminal stands before any.
  std::vector<int> ends = {-1};
  std::vector<std::pair<int, int>> places = {{state.row, state.column}};
  std::vector<std::size_t> end_pens = {start_pen};
  for (int row = 1; row <= kRows; ++row) {
    int first = 0;
    for (int column = kColumns; column >= 1; --column) {
      if (changed(row, column)) first = column;
    }
    if (first == 0) continue;
    const auto done = [&](int cursor, std::size_t pen) {
      return search.Index(row, 81, cursor, pen);
    };
    // In from any end of the row before, to any column up to its first change.
    for (std::size_t e = 0; e < ends.size(); ++e) {
      for (int column = 1; column <= first; ++column) {
        search.Relax(ends[e], search.Index(row, column, column, end_pens[e]),
                     Move(places[e].first, places[e].second, row, column));
      }
    }
    for (int column = 1; column <= kColumns; ++column) {
      const pty::ScreenCell& cell = after.At(row, column);
      for (std::size_t p = 0; p < pens.size(); ++p) {
        for (std::size_t q = 0; q < pens.size(); ++q) {
          // The terminal's default colours, or ones not known, are not set.
          const bool settable =
              (pens[q].foreground >= 0 || pens[q].foreground == pens[p].foreground) &&
              (pens[q].background >= 0 || pens[q].background == pens[p].background);
          if (p != q && settable) {
            search.Relax(search.Index(row, column, column, p), search.Index(row, column, column, q),
                         ColorChange(pens[p], pens[q]));
          }
        }
      }
      for (std::size_t p = 0; p < pens.size(); ++p) {
        const int here = search.Index(row, column, column, p);
        if (search.At(here).cost >= kNever) continue;
        // Written; after column 80 the cursor stays there (autowrap off).
        if (Fits(pens[p], cell)) {
          search.Relax(
              here,
              column < kColumns ? search.Index(row, column + 1, column + 1, p) : done(kColumns, p),
              Utf8(cell.code_point));
        }
        // Moved over unchanged cells to the next change or before it, or
        // done with the row where none is left.
        int to = column;
        while (to <= kColumns && !changed(row, to)) {
          if (++to <= kColumns)
            search.Relax(here, search.Index(row, to, to, p), Move(row, column, row, to));
        }
        if (to > kColumns) search.Relax(here, done(column, p), "");
        if (!erases_in_color) continue;
        // Erased: the blanks on the pen's background from here, as far as
        // the changes before the next place reach; then a move there, or
        // done. The cursor stays where the erase began.
        int run_end = column - 1;
        while (run_end < kColumns && IsBlank(after.At(row, run_end + 1)) &&
               after.At(row, run_end + 1).background == pens[p].background) {
          ++run_end;
        }
        if (run_end < column) continue;
        if (run_end == kColumns) search.Relax(here, done(column, p), "\x1b[K");
        int covered = column;
        for (int next = column + 1; next <= kColumns + 1; ++next) {
          if (changed(row, next - 1)) covered = next - 1;
          if (covered > run_end) break;
          const std::string erase = Csi(covered - column + 1, 'X');
          if (next > kColumns) {
            search.Relax(here, done(column, p), erase);
          } else {
            search.Relax(here, search.Index(row, next, next, p),
                         erase + Move(row, column, row, next));
          }
        }
      }
    }
    ends.clear(), places.clear(), end_pens.clear();
    for (int cursor = 1; cursor <= kColumns; ++cursor) {
      for (std::size_t p = 0; p < pens.size(); ++p) {
        if (search.At(done(cursor, p)).cost >= kNever) continue;
        ends.push_back(done(cursor, p)), places.push_back({row, cursor}), end_pens.push_back(p);
      }
    }
  }
  Bound bound;
  if (ends.front() < 0) return bound;
  const int best = *std::min_element(ends.begin(), ends.end(), [&](int a, int b) {
    return search.At(a).cost < search.At(b).cost;
  });
  bound.bytes = search.At(best).cost;
  bound.sent = search.Path(best);
  return bound;
}

Replay::Replay() : vterm_(vterm_new(kRows, kColumns)) {
  vterm_set_utf8(vterm_, 1);
  vterm_screen_reset(vterm_obtain_screen(vterm_), 1);
}

Replay::~Replay() { vterm_free(vterm_); }

void Replay::Feed(const std::string& bytes) {
  vterm_input_write(vterm_, bytes.data(), bytes.size());
}

pty::ScreenSnapshot Replay::Snapshot() const {
  pty::ScreenSnapshot snapshot{kRows, kColumns, {}};
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      snapshot.cells.push_back(pty::ReadCell(vterm_obtain_screen(vterm_), row, column));
    }
  }
  return snapshot;
}

TerminalState Replay::State() const {
  VTermState* state = vterm_obtain_state(vterm_);
  VTermPos position{};
  vterm_state_get_cursorpos(state, &position);
  const auto pc = [state](VTermAttr attribute) {
    VTermValue value{};
    vterm_state_get_penattr(state, attribute, &value);
    for (int color = 0; color < 16; ++color) {
      if (VTERM_COLOR_IS_INDEXED(&value.color) && value.color.indexed.idx == Entry(color))
        return color;
    }
    return -1;
  };
  return {position.row + 1, position.col + 1, pc(VTERM_ATTR_FOREGROUND), pc(VTERM_ATTR_BACKGROUND)};
}

}  // namespace adq::bench
