// Turns a page into the bytes that make a terminal show it, sending only the
// cells that differ from what the terminal already shows. Pure: pages in,
// bytes out; the caller writes them.
#pragma once

#include <string>

#include "console/page.h"

namespace adq {

class ScreenRenderer {
 public:
  // `terminal_columns` says where the terminal's cursor goes after a
  // character in column 80 (autowrap is off): it stays there when the
  // terminal is 80 wide, moves to 81 when wider; 0 when not known.
  explicit ScreenRenderer(int terminal_columns = 0) : terminal_columns_(terminal_columns) {}
  void SetTerminalColumns(int columns) { terminal_columns_ = columns; }

  // Clears the whole terminal in its default colours (ESC[0m ESC[H ESC[2J);
  // the next Render paints every cell.
  void Clear(std::string& out);
  // Appends what brings the terminal from what it shows to `page`.
  void Render(const Page& page, std::string& out);
  // Appends a cursor move to row 1-25, column 1-80 unless it stands there.
  void MoveCursor(int row, int column, std::string& out);

 private:
  struct Pen {
    // PC colours; -1: the terminal's default, or not known.
    int foreground = -1;
    int background = -1;
  };

  // The cheapest bytes that move the cursor from where it stands; empty
  // when it stands there.
  std::string CheapestMove(int row, int column) const;
  // Colour change (if any) and character; the cursor advances.
  void Paint(int row, int column, const PageCell& cell, std::string& out);
  void Advance(int column);

  int terminal_columns_;
  Page front_{};
  bool front_known_ = false;
  int cursor_row_ = 0;  // 0: not known
  int cursor_column_ = 0;
  Pen pen_;
};

}  // namespace adq
