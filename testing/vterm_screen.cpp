/*
 * Runs a libvterm terminal over a program's output and answers questions about the screen that
 * results. Feed hands the bytes to the DEC mode tracker and to libvterm, which calls back into the
 * object while it parses: replies go out through reply_, and cursor visibility is stored in
 * cursor_visible_. The reading methods query libvterm afresh, bounded by rows_ and columns_, which
 * therefore have to match its size.
 */
#include "testing/vterm_screen.h"

#include <vterm.h>

#include <sstream>
#include <stdexcept>

#include "testing/utf8_text.h"

namespace adq::pty {
namespace {

// One character per cell, so that Dump's colour rows line up with its text. The default is tested
// first because, being -1, it would otherwise fall under '?'.
char ColorDigit(int color) {
  if (color == kDefaultColor) return '.';
  if (color < 0 || color > 15) return '?';
  return "0123456789ABCDEF"[color];
}

}  // namespace

// libvterm's C callbacks, forwarding to the screen they belong to.
struct VTermCallbacks {
  // Runs inside Feed, before vterm_input_write returns. The view covers libvterm's own buffer, so
  // reply_ must copy whatever it wants to keep.
  static void Output(const char* bytes, std::size_t length, void* user) {
    static_cast<VtermScreen*>(user)->reply_(std::string_view(bytes, length));
  }
  static int TermProp(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE)
      static_cast<VtermScreen*>(user)->cursor_visible_ = value->boolean != 0;
    // 1 accepts the property, including those ignored here; on 0 libvterm would not carry the
    // change through.
    return 1;
  }
};

namespace {
// Filled by position, so the order must follow libvterm's struct. libvterm keeps the pointer
// rather than a copy, hence the static lifetime.
const VTermScreenCallbacks kScreenCallbacks = {
    nullptr,                    // damage
    nullptr,                    // moverect
    nullptr,                    // movecursor
    &VTermCallbacks::TermProp,  // settermprop
    nullptr,                    // bell
    nullptr,                    // resize
    nullptr,                    // sb_pushline
    nullptr,                    // sb_popline
};
}  // namespace

VtermScreen::VtermScreen(int rows, int columns, std::function<void(std::string_view)> reply)
    : rows_(rows), columns_(columns), reply_(std::move(reply)) {
  vterm_ = vterm_new(rows_, columns_);
  if (vterm_ == nullptr) throw std::runtime_error("vterm_new failed");
  vterm_set_utf8(vterm_, 1);
  // libvterm holds on to `this` from here on, so the object must stay at its address; the deleted
  // copy operations also rule out moving it.
  vterm_output_set_callback(vterm_, &VTermCallbacks::Output, this);
  screen_ = vterm_obtain_screen(vterm_);
  state_ = vterm_obtain_state(vterm_);
  // As xterm: a program that switches to the alternate screen and back
  // leaves nothing of what it drew there.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  // Clears the screen and sets the initial state. It comes after the callbacks are set, so the
  // cursor visibility it sets reaches cursor_visible_.
  vterm_screen_reset(screen_, 1);
}

// Also frees screen_ and state_, which belong to the VTerm.
VtermScreen::~VtermScreen() { vterm_free(vterm_); }

void VtermScreen::Feed(std::string_view bytes) {
  // Goes first, so a reply sent while libvterm parses these bytes already finds the modes up to
  // date.
  dec_modes_.Feed(bytes);
  vterm_input_write(vterm_, bytes.data(), bytes.size());
}

void VtermScreen::Resize(int rows, int columns) {
  vterm_set_size(vterm_, rows, columns);
  // No resize callback is registered, so the size is recorded by hand; Snapshot, TextAt and Dump
  // loop over it.
  rows_ = rows;
  columns_ = columns;
}

ScreenCell VtermScreen::Cell(int row, int column) const { return ReadCell(screen_, row, column); }

std::pair<TerminalColor, TerminalColor> VtermScreen::CellColors(int row, int column) const {
  return ReadColors(screen_, row, column);
}

ScreenSnapshot VtermScreen::Snapshot() const {
  ScreenSnapshot snapshot{rows_, columns_, {}};
  snapshot.cells.reserve(static_cast<std::size_t>(rows_ * columns_));
  // Row by row is the order ScreenSnapshot::At computes its index from: with 80 columns, row 2,
  // column 1 is cell 80.
  for (int row = 1; row <= rows_; ++row) {
    for (int column = 1; column <= columns_; ++column) snapshot.cells.push_back(Cell(row, column));
  }
  return snapshot;
}

// `length` counts columns, not characters or bytes, and the right edge cuts it: column 78 with
// length 10 on an 80-column screen reads three cells. Blank cells come out as spaces, trailing
// ones too.
std::string VtermScreen::TextAt(int row, int column, int length) const {
  std::string text;
  for (int c = column; c < column + length && c <= columns_; ++c) {
    const char32_t code_point = Cell(row, c).code_point;
    // The right half of a wide character holds no character of its own.
    if (code_point <= 0x10FFFF) AppendUtf8(text, code_point);
  }
  return text;
}

std::string VtermScreen::RowText(int row) const { return TextAt(row, 1, columns_); }

std::string VtermScreen::ScreenText() const {
  std::string text;
  for (int row = 1; row <= rows_; ++row) text += RowText(row) + (row < rows_ ? "\n" : "");
  return text;
}

Cursor VtermScreen::CursorState() const {
  VTermPos position{};
  vterm_state_get_cursorpos(state_, &position);
  // Position is asked of libvterm and moved from 0-based to 1-based; visibility is what TermProp
  // last stored.
  return {position.row + 1, position.col + 1, cursor_visible_};
}

ScreenCell VtermScreen::Pen() const { return ReadPen(state_); }

std::string VtermScreen::Dump() const {
  std::ostringstream out;
  const auto each_row = [&](const char* heading, const std::function<std::string(int)>& row_text) {
    out << heading << "\n";
    for (int row = 1; row <= rows_; ++row) {
      out << (row < 10 ? " " : "") << row << "|" << row_text(row) << "|\n";
    }
  };
  const auto colors = [&](int ScreenCell::*field) {
    // `field` is captured by value because the returned lambda runs after this one has returned.
    return [this, field](int row) {
      std::string digits;
      for (int column = 1; column <= columns_; ++column)
        digits += ColorDigit(Cell(row, column).*field);
      return digits;
    };
  };
  each_row("screen:", [this](int row) { return RowText(row); });
  each_row("foreground:", colors(&ScreenCell::foreground));
  each_row("background:", colors(&ScreenCell::background));
  out << "cursor: " << CursorState();
  return out.str();
}

}  // namespace adq::pty
