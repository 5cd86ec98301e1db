// A row of the page as the grid draws it: runs of cells, each one span of
// the page (browser_library.js), or written into index.html at build time
// (page_html.h).
#pragma once

#include <cstdint>
#include <vector>

#include "console/page.h"

namespace adq {

// One run of cells drawn as one span: the same colours, or a cell of its own
// (a frame line drawn by the style sheet, the cursor).
struct BrowserRun {
  std::uint8_t length;
  std::uint8_t foreground;
  std::uint8_t background;
  std::uint8_t look;  // BrowserLook
};

// How a run looks beyond its colours; the page's style sheet has a class for
// each.
enum BrowserLook : std::uint8_t {
  kLookText = 0,
  kLookHorizontal,
  kLookVertical,  // ═ ║
  kLookTopLeft,
  kLookTopRight,
  kLookBottomLeft,
  kLookBottomRight,    // ╔ ╗ ╚ ╝
  kLookCursor = 0x80,  // with any of the above
};

// The runs of one row, left to right; the cursor's cell is a run of its own
// when `cursor_column` is 1-80.
std::vector<BrowserRun> RowRuns(const PageCell* row, int cursor_column);

}  // namespace adq
