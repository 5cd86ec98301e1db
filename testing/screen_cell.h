// A cell of a terminal's screen as the PC would show it: the code page 437
// character and the PC's colour numbers, read from libvterm's cells in any of
// the forms the console sends colours.
#pragma once

#include <ostream>
#include <utility>
#include <vector>

struct VTermScreen;
struct VTermState;

namespace adq::pty {

// Colour numbers besides the PC's 0-15.
inline constexpr int kDefaultColor = -1;  // the terminal's own default
inline constexpr int kOtherColor = -2;    // 256-colour or RGB, but none the console uses

// ANSI colour index (SGR 30-37, 90-97 as 0-15) to PC colour number: the two
// orders differ by swapping red and blue.
int PcColorFromAnsi(int ansi_index);

// A colour as the terminal holds it, before it is read as a PC colour.
struct TerminalColor {
  enum class Kind { kDefault, kIndexed, kRgb };
  Kind kind = Kind::kDefault;
  int index = -1;  // 0-255, when indexed
  // What it shows as: indexed colours past 15 through xterm's palette, the
  // rest as libvterm shows them.
  int red = 0;
  int green = 0;
  int blue = 0;
};
// The code page 437 byte that shows as `code_point`, or -1.
int Cp437FromUnicode(char32_t code_point);

struct ScreenCell {
  char32_t code_point = U' ';  // an empty cell reads as a blank
  int cp437 = ' ';             // -1 when no code page 437 byte shows as it
  int foreground = kDefaultColor;
  int background = kDefaultColor;
  bool bold = false;
  bool reverse = false;
  bool operator==(const ScreenCell&) const = default;
};
std::ostream& operator<<(std::ostream& out, const ScreenCell& cell);
// A cell of any libvterm screen, row and column 1-based, read as above.
ScreenCell ReadCell(VTermScreen* screen, int row, int column);
// The cell's foreground and background as sent.
std::pair<TerminalColor, TerminalColor> ReadColors(VTermScreen* screen, int row, int column);
// The colours and attributes the next character would be drawn in.
ScreenCell ReadPen(VTermState* state);

struct Cursor {
  int row = 1;  // 1-based
  int column = 1;
  bool visible = true;
  bool operator==(const Cursor&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Cursor& cursor);

// Every cell of a screen, row by row.
struct ScreenSnapshot {
  int rows = 0;
  int columns = 0;
  std::vector<ScreenCell> cells;
  const ScreenCell& At(int row, int column) const {
    return cells[static_cast<std::size_t>((row - 1) * columns + column - 1)];
  }
  bool operator==(const ScreenSnapshot&) const = default;
};

}  // namespace adq::pty
