// The screen a program draws, kept by libvterm from the program's output and
// read as the PC would show it (screen_cell.h).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "testing/dec_modes.h"
#include "testing/screen_cell.h"

struct VTerm;

namespace adq::pty {

class VtermScreen {
 public:
  // `reply` takes libvterm's answers to the program's queries, which go back
  // to it as typed input.
  VtermScreen(int rows, int columns, std::function<void(std::string_view)> reply);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  // The program's output, in the order written; split anywhere.
  void Feed(std::string_view bytes);
  void Resize(int rows, int columns);

  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  // Row 1..Rows(), column 1..Columns(). The colours are read as PC colours
  // in any of the forms the console sends them: ANSI codes, the 256-colour
  // entries it uses, or the VGA values in 24 bits.
  ScreenCell Cell(int row, int column) const;
  // A cell's foreground and background as sent.
  std::pair<TerminalColor, TerminalColor> CellColors(int row, int column) const;
  ScreenSnapshot Snapshot() const;
  // A row's characters as UTF-8.
  std::string RowText(int row) const;
  std::string TextAt(int row, int column, int length) const;
  // All rows' text, joined by newlines.
  std::string ScreenText() const;
  Cursor CursorState() const;
  // The colours and attributes the next character would be drawn in.
  ScreenCell Pen() const;
  // DEC private modes as the output last set them.
  std::optional<bool> DecMode(int mode) const { return dec_modes_.Get(mode); }
  // The screen as text, then each cell's foreground and background as hex
  // digits ('.' default, '?' other), then the cursor.
  std::string Dump() const;

 private:
  friend struct VTermCallbacks;

  int rows_ = 0;
  int columns_ = 0;
  std::function<void(std::string_view)> reply_;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermState* state_ = nullptr;
  bool cursor_visible_ = true;
  DecModes dec_modes_;
};

}  // namespace adq::pty
