// The PC's 16 text colours as SGR sequences, in the three forms terminals
// take: the 16 ANSI codes, entries of the 256-colour palette, and 24-bit
// values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "console/terminal/padded_bytes.h"
#include "console/vga_palette.h"

namespace adq {

enum class ColorForm {
  // SGR 30-37/90-97 and 40-47/100-107: the terminal's theme decides what
  // they look like; right where the palette is the PC's (the Linux console)
  // or where nothing else is known to work.
  kAnsi16,
  // SGR 38;5;n and 48;5;n: the nearest entries of the 256-colour cube and
  // grey ramp, which every xterm-compatible terminal shows as xterm does.
  kPalette256,
  // SGR 38;2;r;g;b and 48;2;r;g;b: the VGA values themselves.
  kDirect24,
};

// The 256-colour palette entry shown for each PC colour: the nearest one
// (least squared distance) of the cube, 16-231, of levels 00 5F 87 AF D7 FF,
// and the grey ramp, 232-255, of 08 to EE by 10:
//   PC colour        VGA      entry  shown    error (r, g, b)
//    0 black         #000000   16    #000000    0   0   0
//    1 blue          #0000AA   19    #0000AF    0   0  +5
//    2 green         #00AA00   34    #00AF00    0  +5   0
//    3 cyan          #00AAAA   37    #00AFAF    0  +5  +5
//    4 red           #AA0000  124    #AF0000   +5   0   0
//    5 magenta       #AA00AA  127    #AF00AF   +5   0  +5
//    6 brown         #AA5500  130    #AF5F00   +5 +10   0
//    7 light grey    #AAAAAA  248    #A8A8A8   -2  -2  -2
//    8 dark grey     #555555  240    #585858   +3  +3  +3
//    9 light blue    #5555FF   63    #5F5FFF  +10 +10   0
//   10 light green   #55FF55   83    #5FFF5F  +10   0 +10
//   11 light cyan    #55FFFF   87    #5FFFFF  +10   0   0
//   12 light red     #FF5555  203    #FF5F5F    0 +10 +10
//   13 light magenta #FF55FF  207    #FF5FFF    0 +10   0
//   14 yellow        #FFFF55  227    #FFFF5F    0   0 +10
//   15 bright white  #FFFFFF  231    #FFFFFF    0   0   0
// Black is 16, not 0: entries 0-15 are the theme's.
inline constexpr std::array<std::uint8_t, 16> kPalette256Entry = {
    16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};

// ESC [ 3 8 ; 2 ; r r r ; g g g ; b b b ; 4 8 ; 2 ; r r r ; g g g ; b b b m
inline constexpr std::size_t kLongestSgrChange = 36;
using SgrBytes = PaddedBytes<kLongestSgrChange>;

// Every colour change of one form, made at build time: the renderer needs
// one at each change of colour. Index: 17 * foreground + background, each 0
// when left out, else PC colour + 1.
using SgrTable = std::array<SgrBytes, 17 * 17>;
const SgrTable& SgrChanges(ColorForm form);

// ESC [ f ; b m setting both PC colours; a negative one is left out
// (ESC [ f m, ESC [ b m), and both: empty.
inline const SgrBytes& SgrChange(const SgrTable& table, int foreground, int background) {
  const auto choice = [](int pc_color) { return pc_color < 0 ? 0 : (pc_color & 15) + 1; };
  return table[static_cast<std::size_t>(17 * choice(foreground) + choice(background))];
}

}  // namespace adq
