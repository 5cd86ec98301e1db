// A terminal's cells as an SVG picture.
#pragma once

#include <string>
#include <vector>

namespace adq::pictures {

struct PictureCell {
  char32_t character = ' ';
  unsigned foreground = 0xAAAAAA;  // 0xRRGGBB
  unsigned background = 0x000000;
};

using PictureRows = std::vector<std::vector<PictureCell>>;

// The colours of the PC's text palette, by PC number.
unsigned PcColorRgb(int pc_color);

// One rectangle per run of equal background and one text span per run of
// equal foreground, in a monospace font.
std::string RenderSvg(const PictureRows& rows);

}  // namespace adq::pictures
