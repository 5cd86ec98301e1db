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
  // The ways the cursor can get to a cell; see CheapestMove.
  enum class MoveKind { kNone, kAbsolute, kCarriageReturn, kVertical, kRight, kLeft };
  struct Move {
    MoveKind kind;
    int length;  // bytes
  };

  // Bytes go into a row's buffer through a char*, each writer returning
  // where the next byte goes.

  // The shortest way from where the cursor stands to `row`, `column`; its
  // length worked out without writing it.
  Move CheapestMove(int row, int column) const;
  char* WriteMove(const Move& move, int row, int column, char* out) const;
  // Brings the cursor to `column` of `row` (whose cells are `cells`): a
  // move, or rewriting the unchanged cells before it when that is cheaper.
  char* GoTo(const PageCell* cells, int row, int column, char* out);
  // The colour changes and characters of `count` cells; the cursor is not
  // followed.
  static char* PaintRun(const PageCell* cells, int count, Pen& pen, char* out);
  void Advance(int column);

  int terminal_columns_;
  Page front_{};
  bool front_known_ = false;
  int cursor_row_ = 0;  // 0: not known
  int cursor_column_ = 0;
  Pen pen_;
};

}  // namespace adq
