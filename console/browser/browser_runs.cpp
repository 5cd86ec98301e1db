/*
 * Splits one screen row into runs in a left-to-right pass that grows the last run while colours
 * match, giving frame characters and the cursor's cell runs of their own.
 */
#include "console/browser/browser_runs.h"

#include "console/cp437.h"

namespace adq {
namespace {

// The frame's characters, drawn by the style sheet so that the lines meet
// between rows whatever the font has.
BrowserLook LookOf(unsigned char character) {
  switch (character) {
    case kBoxHorizontal:
      return kLookHorizontal;
    case kBoxVertical:
      return kLookVertical;
    case kBoxTopLeft:
      return kLookTopLeft;
    case kBoxTopRight:
      return kLookTopRight;
    case kBoxBottomLeft:
      return kLookBottomLeft;
    case kBoxBottomRight:
      return kLookBottomRight;
    default:
      return kLookText;
  }
}

}  // namespace

std::vector<BrowserRun> RowRuns(const PageCell* row, int cursor_column) {
  std::vector<BrowserRun> runs;
  for (int column = 1; column <= kScreenColumns; ++column) {
    const PageCell& cell = row[column - 1];
    const BrowserLook shape = LookOf(cell.character);
    const bool alone = shape != kLookText || column == cursor_column;
    // The cursor flag leaves the shape in the low bits: a cursor on plain text gives 0x80, on
    // kBoxVertical 0x82.
    const auto look =
        static_cast<std::uint8_t>(shape | (column == cursor_column ? kLookCursor : 0));
    if (!alone && !runs.empty()) {
      BrowserRun& last = runs.back();
      // A frame or cursor run has a nonzero look, so text after it opens a new run even in the
      // same colours.
      if (last.look == kLookText && last.foreground == cell.foreground &&
          last.background == cell.background) {
        ++last.length;
        continue;
      }
    }
    runs.push_back({1, cell.foreground, cell.background, look});
  }
  return runs;
}

}  // namespace adq
