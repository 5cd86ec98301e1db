// The terminal's line discipline: raw while adq runs, as found afterwards.
#pragma once

#include <termios.h>

#include <cstddef>

namespace adq {

// `as_found` with every key passed through as typed: no echo, no lines, no
// signals from Ctrl+C/Z/\ (they arrive as 3, 26, 28), no Ctrl+V or Ctrl+S/Q
// handling, Enter as 13, output sent untouched; a read returns once one byte
// is there.
termios RawMode(const termios& as_found);

struct TypedAhead {
  // Bytes already waiting when raw mode came: typed under the modes found.
  std::size_t bytes = 0;
  // Whether Enter among them was turned into line feed (ICRNL).
  bool enter_as_line_feed = false;
};

// Puts `fd` in raw mode, its undo recorded first in g_terminal_undo. Nothing
// changes when `fd` has no line discipline to change.
TypedAhead EnterRawMode(int fd);
// Raw mode again, after someone else (a shell, while adq was stopped) may
// have changed it; the undo recorded stays as it was.
void RetakeRawMode(int fd);

}  // namespace adq
