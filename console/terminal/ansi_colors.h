// The PC's 16 text colours as ANSI SGR parameters.
#pragma once

#include <array>
#include <cstddef>

#include "console/padded_bytes.h"

namespace adq {

// ESC [ 9 7 ; 1 0 7 m
inline constexpr std::size_t kLongestSgrChange = 9;
using SgrBytes = PaddedBytes<kLongestSgrChange>;

// Every colour change, made at build time: the renderer needs one at each
// change of colour. SGR 30-37 for PC foregrounds 0-7, 90-97 for the bright
// ones 8-15; 40-47 for backgrounds 0-7 (100-107 for 8-15, should one come). Index: 17 * foreground + background, each 0 when left
// out, else PC colour + 1.
extern const std::array<SgrBytes, 17 * 17> kSgrChanges;

// ESC [ f ; b m setting both PC colours; a negative one is left out
// (ESC [ f m, ESC [ b m), and both: empty.
inline const SgrBytes& SgrChange(int foreground, int background) {
  const auto choice = [](int pc_color) { return pc_color < 0 ? 0 : (pc_color & 15) + 1; };
  return kSgrChanges[static_cast<std::size_t>(17 * choice(foreground) + choice(background))];
}

}  // namespace adq
