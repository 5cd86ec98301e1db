// The page read as a document, for the reflowed presentation and for screen
// readers: every word the program wrote, in reading order, in blocks that a
// browser wraps at word boundaries. The core keeps only cells, so the blocks
// are read from the cells alone, the way a reader's eye takes them in.
//
// The frame is no text, so its rows give only their labels (the title strip,
// the key prompts), set on the border. A row that the questionnaire centred,
// among rows that do not share a start, stays a centred line: a title keeps
// its look. The rows of one paragraph join, since a phone wraps them again at
// its own width; a row belongs to the paragraph above when it starts where
// that paragraph's lines start or hang. A row after one that ended well short
// of the margin was put on a line of its own, as an address's lines are, and
// keeps it. A list marker ("A.", "3.", "NOTE:") stays apart so its text hangs
// beside it. Blank rows become space, and runs of blanks one blank.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/page.h"

namespace adq {

enum ReflowKind : std::uint8_t {
  kReflowTopBorder,     // a label set into the top border
  kReflowBottomBorder,  // a label set into the bottom border
  kReflowCentered,      // a centred line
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
