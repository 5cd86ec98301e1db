#include "svg_page.h"

#include <cstdio>

#include "console/cp437.h"
#include "testing/utf8_text.h"

namespace adq::pictures {
namespace {

constexpr int kCellWidth = 9;
constexpr int kCellHeight = 18;
constexpr int kBaseline = 14;

std::string Rgb(unsigned rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", rgb & 0xFFFFFF);
  return text;
}

void AppendEscaped(std::string& out, char32_t c) {
  switch (c) {
    case '&':
      out += "&amp;";
      return;
    case '<':
      out += "&lt;";
      return;
    case '>':
      out += "&gt;";
      return;
    case '"':
      out += "&quot;";
      return;
    default:
      AppendUtf8(out, c);
  }
}

// The frame's double lines as strokes, so that they join across cells
// whatever the font. Points are in cell units: x from 0 to 2 (1 the middle),
// y likewise; L and R, T and B are the two strokes either side of the middle.
struct BoxStroke {
  char32_t character;
  const char* path;  // polylines of x,y pairs; 'M' starts a new one
};
constexpr double kGap = 0.45;  // half the distance between the strokes, in cell units
constexpr BoxStroke kBoxStrokes[] = {
    {0x2550, "M0,T L2,T M0,B L2,B"},           {0x2551, "ML,0 LL,2 MR,0 LR,2"},
    {0x2554, "M2,T LL,T LL,2 M2,B LR,B LR,2"}, {0x2557, "M0,T LR,T LR,2 M0,B LL,B LL,2"},
    {0x255A, "ML,0 LL,B L2,B MR,0 LR,T L2,T"}, {0x255D, "MR,0 LR,B L0,B ML,0 LL,T L0,T"},
};

// The path for one box character at cell (column, row), in pixels.
std::string BoxPath(const char* pattern, int column, int row) {
  const double x0 = column * kCellWidth, y0 = row * kCellHeight;
  auto coordinate = [&](char symbol, bool horizontal) {
    const double half = horizontal ? kCellWidth / 2.0 : kCellHeight / 2.0;
    const double origin = horizontal ? x0 : y0;
    const double gap = kGap * (kCellWidth / 2.0);
    switch (symbol) {
      case 'L':
      case 'T':
        return origin + half - gap;
      case 'R':
      case 'B':
        return origin + half + gap;
      default:
        return origin + (symbol - '0') * half;
    }
  };
  std::string out;
  for (const char* p = pattern; *p; ++p) {
    if (*p == ' ') continue;
    const char command = *p++;
    const char x = *p++;
    ++p;  // the comma
    const char y = *p;
    char point[48];
    std::snprintf(point, sizeof point, "%c%.1f,%.1f ", command, coordinate(x, true),
                  coordinate(y, false));
    out += point;
  }
  return out;
}

const BoxStroke* FindBoxStroke(char32_t c) {
  for (const BoxStroke& stroke : kBoxStrokes) {
    if (stroke.character == c) return &stroke;
  }
  return nullptr;
}

}  // namespace

unsigned PcColorRgb(int pc_color) {
  static constexpr unsigned kPalette[16] = {
      0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
      0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
  };
  return kPalette[pc_color & 15];
}

std::string RenderSvg(const PictureRows& rows) {
  const int height = static_cast<int>(rows.size());
  const int width = height ? static_cast<int>(rows[0].size()) : 0;
  std::string out;
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width * kCellWidth) +
         "\" height=\"" + std::to_string(height * kCellHeight) + "\" viewBox=\"0 0 " +
         std::to_string(width * kCellWidth) + " " + std::to_string(height * kCellHeight) + "\">\n";
  out += "<rect width=\"100%\" height=\"100%\" fill=\"#000000\"/>\n";
  for (int r = 0; r < height; ++r) {
    const auto& row = rows[r];
    for (int c = 0; c < width;) {
      int end = c;
      while (end < width && row[end].background == row[c].background) ++end;
      out += "<rect x=\"" + std::to_string(c * kCellWidth) + "\" y=\"" +
             std::to_string(r * kCellHeight) + "\" width=\"" +
             std::to_string((end - c) * kCellWidth) + "\" height=\"" + std::to_string(kCellHeight) +
             "\" fill=\"" + Rgb(row[c].background) + "\"/>\n";
      c = end;
    }
  }
  out +=
      "<g font-family=\"DejaVu Sans Mono, Menlo, Consolas, monospace\" font-size=\"15\" "
      "xml:space=\"preserve\">\n";
  for (int r = 0; r < height; ++r) {
    const auto& row = rows[r];
    for (int c = 0; c < width;) {
      if (row[c].character == ' ') {
        ++c;
        continue;
      }
      if (const BoxStroke* stroke = FindBoxStroke(row[c].character)) {
        out += "<path d=\"" + BoxPath(stroke->path, c, r) + "\" fill=\"none\" stroke=\"" +
               Rgb(row[c].foreground) + "\" stroke-width=\"1.3\"/>\n";
        ++c;
        continue;
      }
      int end = c;
      std::string text;
      while (end < width && row[end].foreground == row[c].foreground && row[end].character != ' ' &&
             !FindBoxStroke(row[end].character)) {
        AppendEscaped(text, row[end].character);
        ++end;
      }
      // textLength keeps every glyph on its cell whatever the font.
      out += "<text x=\"" + std::to_string(c * kCellWidth) + "\" y=\"" +
             std::to_string(r * kCellHeight + kBaseline) + "\" textLength=\"" +
             std::to_string((end - c) * kCellWidth) +
             "\" lengthAdjust=\"spacingAndGlyphs\" fill=\"" + Rgb(row[c].foreground) + "\">" +
             text + "</text>\n";
      c = end;
    }
  }
  out += "</g>\n</svg>\n";
  return out;
}

}  // namespace adq::pictures
