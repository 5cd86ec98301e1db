// The page read as a document, for the page's reflowed presentation on narrow
// windows: every word the program wrote, in reading order, in blocks that a
// browser wraps at word boundaries. Worked out from the cells alone (their
// characters and colours by row and column), as a reader would see them:
//
// - the frame is no text: its rows' labels (the title strip, the key
//   prompts) are blocks on the top or bottom border;
// - a row centred between the borders by the questionnaire's centring rule,
//   among rows that do not share a start, is a centred line of its own;
// - consecutive rows of one paragraph join into one block: a row continues
//   the paragraph above when it starts at the paragraph's margin, at its
//   hanging indent, left of its first line (which was indented) or under a
//   word of its first line (a hanging indent);
// - a paragraph whose first word is a list marker ("A.", "3.", "NOTE:")
//   keeps it apart, so that the text hangs beside it;
// - blank rows between blocks are space before the next block;
// - runs of blanks are one blank.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/page.h"

namespace adq {

enum ReflowKind : std::uint8_t {
  kReflowTopBorder,     // a label set into the top border
  kReflowBottomBorder,  // a label set into the bottom border
  kReflowCentred,       // a centred line
  kReflowParagraph,     // rows joined, wrapped by the browser
};

// Text of one colour pair, in the order written; a blank takes the colours of
// the text before it.
struct ReflowPiece {
  std::uint16_t length;  // UTF-16 code units of the reflow's text
  std::uint8_t foreground;
  std::uint8_t background;
};

struct ReflowBlock {
  std::uint8_t kind;            // ReflowKind
  std::uint8_t space_before;    // blank rows before it, at most 2
  std::uint8_t first_indented;  // 1: its first line starts right of the rest
  std::uint8_t marker_pieces;   // its first pieces that are its list marker; 0: none
  std::uint16_t piece_count;
};

struct PageReflow {
  std::u16string text;  // the pieces' text, one after another
  std::vector<ReflowPiece> pieces;
  std::vector<ReflowBlock> blocks;
  PageCell frame;  // a frame cell's colours (the first cell's when there is none)

  void Clear() {
    text.clear();
    pieces.clear();
    blocks.clear();
  }
};

// Fills `out` (its storage reused) with `page` read as blocks.
void ReflowPage(const Page& page, PageReflow& out);

}  // namespace adq
