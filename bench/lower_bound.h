// The least bytes that bring an 80x25 terminal (autowrap off) from one
// screen to the next, and the bytes themselves, so that a replay can show
// they do. The model, searched whole row by row from the top, each row from
// the left:
//   moves    ESC [ r ; c H (either number left out where it is 1), and the
//            sum of a vertical and a horizontal step: LF (as many as rows),
//            ESC [ n A/B, ESC [ r d; CR, BS (as many as columns),
//            ESC [ n C/D, ESC [ c G, ESC [ c `
//   writes   any cell, changed or not, as its UTF-8, in the pen's colours
//   erases   ESC [ n X and ESC [ K over cells that are to be blanks on the
//            pen's background, where the terminal erases in the background
//            colour (GNU screen erases in its default colours, which no page
//            shows, so there are none under TERM=screen)
//   colours  ESC [ ... m with 38;5;n and 48;5;n for the 256-colour entries
//            the page shows, either or both, priced from the sequence as
//            written out; a blank needs only its background
// Left out: tab stops (adq sets none), repeat (REP), scrolling, and any
// order of rows other than top to bottom.
#pragma once

#include <string>
#include <vector>

#include "testing/pty_terminal.h"

namespace adq::bench {

// Where the cursor stands and the pen's colours (PC colours, -1 for the
// terminal's default or not known) before the screen is sent.
struct TerminalState {
  int row = 1;
  int column = 1;
  int foreground = -1;
  int background = -1;
};

struct Bound {
  long bytes = 0;
  std::string sent;  // bytes of that length that show the screen
};

Bound LowerBound(const pty::ScreenSnapshot& before, const TerminalState& state,
                 const pty::ScreenSnapshot& after, bool erases_in_color);

// Whether two cells look alike to a person: the same character on the same
// background, and the same foreground where there is a character.
bool LooksAlike(const pty::ScreenCell& a, const pty::ScreenCell& b);

// A terminal fed bytes, read back as snapshots and states.
class Replay {
 public:
  Replay();
  ~Replay();
  Replay(const Replay&) = delete;
  Replay& operator=(const Replay&) = delete;
  void Feed(const std::string& bytes);
  pty::ScreenSnapshot Snapshot() const;
  TerminalState State() const;

 private:
  ::VTerm* vterm_;
};

}  // namespace adq::bench
