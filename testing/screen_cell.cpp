/*
 * Turns libvterm's cells and pen into the plain values that tests compare. ReadCell and ReadPen
 * send each colour through ColorNumber, which reduces it to a PC number, while ReadColors keeps
 * the form the colour was sent in and adds the RGB it shows as. Nothing is kept between calls but
 * the reverse code page table, built on first use.
 */
#include "testing/screen_cell.h"

#include <vterm.h>

#include <unordered_map>

#include "console/cp437.h"
#include "console/terminal/ansi_colors.h"
#include "testing/utf8_text.h"

namespace adq::pty {
namespace {

std::string Utf8(char32_t code_point) {
  std::string out;
  AppendUtf8(out, code_point);
  return out;
}

// The default test has to come first: libvterm's default colours carry an ordinary indexed or RGB
// value as well, which could match a palette entry below and be read as a PC colour.
int ColorNumber(const VTermColor& color, bool is_default) {
  if (is_default) return kDefaultColor;
  // Exact matches are tried before the ANSI reading further down, so an index that
  // kPalette256Entry lists takes its number here. Should two entries be alike, the lower PC number
  // wins.
  for (int pc = 0; pc < 16; ++pc) {
    const auto u = static_cast<std::size_t>(pc);
    if (VTERM_COLOR_IS_INDEXED(&color) && color.indexed.idx == kPalette256Entry[u]) return pc;
    if (VTERM_COLOR_IS_RGB(&color) &&
        Rgb{color.rgb.red, color.rgb.green, color.rgb.blue} == kVgaPalette[u]) {
      return pc;
    }
  }
  // What is left below 16 is a plain ANSI index: 1, red, becomes PC colour 4.
  if (VTERM_COLOR_IS_INDEXED(&color) && color.indexed.idx < 16)
    return PcColorFromAnsi(color.indexed.idx);
  return kOtherColor;
}

// Entries 16-255 of xterm's palette: a 6x6x6 cube, then 24 greys.
Rgb Xterm256Rgb(int index) {
  // The greys run from 8 at index 232 to 238 at 255, so the sum fits a byte.
  if (index >= 232) {
    const auto grey = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    return {grey, grey, grey};
  }
  constexpr std::uint8_t kLevels[] = {0x00, 0x5f, 0x87, 0xaf, 0xd7, 0xff};
  // Needs an index of at least 16, which ReadColors checks before calling. Index 196 gives cube
  // 180, so levels 5, 0 and 0: pure red, ff 00 00.
  const int cube = index - 16;
  return {kLevels[cube / 36], kLevels[cube / 6 % 6], kLevels[cube % 6]};
}

}  // namespace

// Bits 3 and 1 stay where they are, and bits 0 and 2 change places: 9 (bright red) becomes 8 + 4 =
// 12. The swap is its own inverse, and bits above the low four are dropped.
int PcColorFromAnsi(int ansi_index) {
  const int bright = ansi_index & 8;
  const int red = (ansi_index & 1) << 2;
  const int green = ansi_index & 2;
  const int blue = (ansi_index & 4) >> 2;
  return bright | red | green | blue;
}

int Cp437FromUnicode(char32_t code_point) {
  // Built once, by the first call. emplace keeps an entry that is already there, so if two bytes
  // show as the same character, the lower byte is returned.
  static const std::unordered_map<char32_t, int> reverse = [] {
    std::unordered_map<char32_t, int> map;
    // Byte 0 shows as a blank too; a blank reads back as 32.
    for (int byte = 1; byte < 256; ++byte)
      map.emplace(Cp437ToUnicode(static_cast<unsigned char>(byte)), byte);
    return map;
  }();
  const auto it = reverse.find(code_point);
  return it == reverse.end() ? -1 : it->second;
}

std::ostream& operator<<(std::ostream& out, const ScreenCell& cell) {
  // Only the code point is in hex. Going back to decimal before the other numbers keeps a cp437 of
  // -1 readable and leaves the stream decimal for the caller.
  out << "U+" << std::hex << static_cast<unsigned>(cell.code_point) << std::dec << " '"
      << Utf8(cell.code_point) << "' (cp437 " << cell.cp437 << ") " << cell.foreground << " on "
      << cell.background;
  if (cell.bold) out << " bold";
  if (cell.reverse) out << " reverse";
  return out;
}

std::ostream& operator<<(std::ostream& out, const Cursor& cursor) {
  return out << "row " << cursor.row << ", column " << cursor.column
             << (cursor.visible ? ", shown" : ", hidden");
}

ScreenCell ReadCell(VTermScreen* screen, int row, int column) {
  // Zeroed so that a position libvterm refuses, which it leaves unfilled, does not read as
  // uninitialised memory.
  VTermScreenCell cell{};
  // libvterm counts from 0: row 1, column 1 here is its position 0, 0.
  vterm_screen_get_cell(screen, VTermPos{row - 1, column - 1}, &cell);
  ScreenCell result;
  // An erased cell holds 0 and becomes a blank. Only the first code point is taken, so combining
  // marks are left out. The right half of a wide character holds a value past Unicode's range,
  // which passes through unchanged and which TextAt relies on to skip it.
  result.code_point = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
  result.cp437 = Cp437FromUnicode(result.code_point);
  result.foreground = ColorNumber(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg));
  result.background = ColorNumber(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
  result.bold = cell.attrs.bold != 0;
  result.reverse = cell.attrs.reverse != 0;
  return result;
}

std::pair<TerminalColor, TerminalColor> ReadColors(VTermScreen* screen, int row, int column) {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen, VTermPos{row - 1, column - 1}, &cell);
  // Takes the colour by value because the conversion at its end overwrites it.
  const auto read = [screen](VTermColor color, bool is_default) {
    TerminalColor read;
    if (is_default) {
      read.kind = TerminalColor::Kind::kDefault;
    } else if (VTERM_COLOR_IS_INDEXED(&color)) {
      read.kind = TerminalColor::Kind::kIndexed;
      read.index = color.indexed.idx;
    } else {
      read.kind = TerminalColor::Kind::kRgb;
    }
    if (read.kind == TerminalColor::Kind::kIndexed && read.index >= 16) {
      // xterm's palette, which libvterm's older versions do not follow.
      const Rgb shown = Xterm256Rgb(read.index);
      read.red = shown.red;
      read.green = shown.green;
      read.blue = shown.blue;
      return read;
    }
    // Defaults, RGB colours and indices below 16 arrive here. The index was saved above, since
    // this call replaces it with RGB in place.
    vterm_screen_convert_color_to_rgb(screen, &color);
    read.red = color.rgb.red;
    read.green = color.rgb.green;
    read.blue = color.rgb.blue;
    return read;
  };
  return {read(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)),
          read(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg))};
}

// The pen has no character, so code_point and cp437 keep their blank defaults; comparing it with a
// drawn cell by == also compares those. Each attribute fills its own member of the VTermValue
// union: color for the two colours, boolean for the rest.
ScreenCell ReadPen(VTermState* state) {
  VTermValue foreground{}, background{}, bold{}, reverse{};
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &foreground);
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &background);
  vterm_state_get_penattr(state, VTERM_ATTR_BOLD, &bold);
  vterm_state_get_penattr(state, VTERM_ATTR_REVERSE, &reverse);
  ScreenCell pen;
  pen.foreground = ColorNumber(foreground.color, VTERM_COLOR_IS_DEFAULT_FG(&foreground.color));
  pen.background = ColorNumber(background.color, VTERM_COLOR_IS_DEFAULT_BG(&background.color));
  pen.bold = bold.boolean != 0;
  pen.reverse = reverse.boolean != 0;
  return pen;
}

}  // namespace adq::pty
