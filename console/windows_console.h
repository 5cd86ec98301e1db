// The Windows console: the page drawn into the top-left 80x25 cells of the
// console window from a back buffer, keys read as the console's input events.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX  // std::min and std::max, not windows.h's macros
#endif
#include <windows.h>

#include <array>
#include <deque>
#include <optional>

#include "console/console.h"

namespace adq {

// What adq changes in a console, as it found it, to put back at the end.
struct FoundConsole {
  HANDLE input = nullptr;
  HANDLE output = nullptr;
  DWORD input_mode = 0;
  CONSOLE_CURSOR_INFO cursor{};
  WORD attributes = 0;

  // Null when `input` or `output` is not a console.
  static std::optional<FoundConsole> Take(HANDLE input, HANDLE output);
  void Restore() const;
};

class WindowsConsole : public Console {
 public:
  // Takes the console over: raw keys, Ctrl+C a key, the cursor hidden.
  explicit WindowsConsole(const FoundConsole& found);
  ~WindowsConsole() override;
  WindowsConsole(const WindowsConsole&) = delete;
  WindowsConsole& operator=(const WindowsConsole&) = delete;

  void ClearScreen() override;
  void SetColor(int foreground, int background) override;
  void MoveCursor(int row, int column) override;
  void PutText(std::string_view text) override;
  // Waits, without using the processor, for input when no key is queued;
  // returns empty when what came was no key.
  Key PollKey() override;
  void TrapAbortKey(AbortRoutine routine) override;
  [[noreturn]] void EndProgram() override;

 private:
  using Page = std::array<CHAR_INFO, kScreenRows * kScreenColumns>;

  // Called at the start of every operation: the point between two steps.
  void BeginOperation();
  void RunAbortRoutine();
  // Takes every input event already waiting, without blocking.
  void ReadWaitingInput();
  void WaitForInput();
  // Writes the cells that differ from what is shown.
  void Flush();
  void PlaceCursor();
  [[noreturn]] void LoseConsole(const char* what);

  FoundConsole found_;
  Page page_{};
  Page shown_{};
  bool shown_known_ = false;  // false until drawn, and after the window moves
  COORD origin_{0, 0};        // the window's top-left in the screen buffer
  WORD attribute_ = 0x07;
  int cursor_row_ = 1;
  int cursor_column_ = 1;

  std::deque<Key> queue_;
  AbortRoutine abort_routine_;
  bool abort_pending_ = false;
  bool in_abort_ = false;
};

}  // namespace adq
