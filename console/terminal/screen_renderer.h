// Turns a page into the bytes that make a terminal show it, sending only the
// cells that differ from what it shows. Pages in, bytes out.
#pragma once

#include <string>

#include "console/page.h"
#include "console/terminal/ansi_colors.h"

namespace adq {

enum class EraseMode {
  kSpaces,  // blanks as spaces: the terminal may erase in its default colours (GNU screen), or is
            // not known
  kErase,   // runs of blanks erased (ECH, EL when exactly 80 wide): the terminal does it in the
            // background colour
};

// What the terminal takes, as its name tells (see terminal_kind.h).
struct RendererSettings {
  ColorForm colors = ColorForm::kAnsi16;
  EraseMode erase = EraseMode::kSpaces;
};

class ScreenRenderer {
 public:
  // `terminal_columns` (0: not known) tells where the cursor goes after a
  // character in column 80, autowrap off, and whether a row may be erased
  // to its end (only when exactly 80).
  explicit ScreenRenderer(int terminal_columns = 0, RendererSettings settings = {});
  void SetTerminalColumns(int columns) { terminal_columns_ = columns; }

  // Clears the whole terminal in its default colours (ESC[0m ESC[H ESC[2J);
  // the next Render paints every cell.
  void Clear(std::string& out);
  // Appends what brings the terminal from what it shows to `page`.
  void Render(const Page& page, std::string& out);
  // Appends a cursor move to row 1-25, column 1-80 unless it stands there.
  void MoveCursor(int row, int column, std::string& out);

 private:
  friend class RowPainter;  // the bytes of a row or a cursor move, in the .cpp

  int terminal_columns_;
  EraseMode erase_;
  const SgrTable* color_changes_;
  Page front_{};  // what the terminal shows
  bool front_known_ = false;
  int cursor_row_ = 0;  // 0: not known
  int cursor_column_ = 0;
  int pen_foreground_ = -1;  // PC colours; -1: the terminal's default, or not known
  int pen_background_ = -1;
};

}  // namespace adq
