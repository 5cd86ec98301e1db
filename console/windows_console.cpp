#include "console/windows_console.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "console/cp437.h"
#include "console/platform_console.h"
#include "console/windows_keys.h"

namespace adq {
namespace {

// Keys come as they are pressed, Ctrl+C among them, and only keys come.
constexpr DWORD kModesOff = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                            ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT;

// The PC's attribute byte: foreground in the low four bits, background in
// the next three.
WORD Attribute(int foreground, int background) {
  return static_cast<WORD>((foreground & 0x0f) | ((background & 0x07) << 4));
}

bool SameCell(const CHAR_INFO& a, const CHAR_INFO& b) {
  return a.Char.UnicodeChar == b.Char.UnicodeChar && a.Attributes == b.Attributes;
}

// For the control handler, which runs on a thread of its own.
FoundConsole g_found;
std::atomic<bool> g_taken_over{false};

BOOL WINAPI OnControlEvent(DWORD event) {
  // Ctrl+C is read as character 3 and must not end the program.
  if (event == CTRL_C_EVENT) return TRUE;
  // The window is closing, or Ctrl+Break: leave the console as found, then
  // let the default handler end the process.
  if (g_taken_over.exchange(false)) g_found.Restore();
  return FALSE;
}

}  // namespace

std::optional<FoundConsole> FoundConsole::Take(HANDLE input, HANDLE output) {
  FoundConsole found;
  found.input = input;
  found.output = output;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleMode(input, &found.input_mode) || !GetConsoleScreenBufferInfo(output, &info) ||
      !GetConsoleCursorInfo(output, &found.cursor)) {
    return std::nullopt;
  }
  found.attributes = info.wAttributes;
  return found;
}

void FoundConsole::Restore() const {
  SetConsoleMode(input, input_mode);
  SetConsoleCursorInfo(output, &cursor);
  SetConsoleTextAttribute(output, attributes);
}

WindowsConsole::WindowsConsole(const FoundConsole& found) : found_(found) {
  g_found = found;
  g_taken_over = true;
  SetConsoleCtrlHandler(OnControlEvent, TRUE);
  SetConsoleMode(found_.input, found_.input_mode & ~kModesOff);
  CONSOLE_CURSOR_INFO hidden = found_.cursor;
  hidden.bVisible = FALSE;
  SetConsoleCursorInfo(found_.output, &hidden);
  for (CHAR_INFO& cell : page_) {
    cell.Char.UnicodeChar = L' ';
    cell.Attributes = attribute_;
  }
}

WindowsConsole::~WindowsConsole() {
  if (g_taken_over.exchange(false)) found_.Restore();
  SetConsoleCtrlHandler(OnControlEvent, FALSE);
}

void WindowsConsole::BeginOperation() {
  // The abort routine's own steps run to the end.
  if (in_abort_) return;
  ReadWaitingInput();
  if (abort_pending_) {
    abort_pending_ = false;
    RunAbortRoutine();
  }
}

void WindowsConsole::RunAbortRoutine() {
  in_abort_ = true;
  abort_routine_();
  in_abort_ = false;
}

void WindowsConsole::ReadWaitingInput() {
  std::vector<Key> keys;
  for (;;) {
    DWORD waiting = 0;
    if (!GetNumberOfConsoleInputEvents(found_.input, &waiting)) LoseConsole("read the console's input");
    if (waiting == 0) break;
    INPUT_RECORD records[64];
    DWORD read = 0;
    if (!ReadConsoleInputW(found_.input, records, std::min(waiting, static_cast<DWORD>(std::size(records))), &read)) {
      LoseConsole("read the console's input");
    }
    for (DWORD i = 0; i < read; ++i) {
      if (records[i].EventType == KEY_EVENT) AppendKeys(records[i].Event.KeyEvent, keys);
    }
  }
  for (Key& key : keys) {
    // Once trapped, F10 never reaches the queue.
    if (abort_routine_ && IsAbortKey(key)) {
      abort_pending_ = true;
    } else {
      queue_.push_back(std::move(key));
    }
  }
}

void WindowsConsole::WaitForInput() {
  if (WaitForSingleObject(found_.input, INFINITE) != WAIT_OBJECT_0) LoseConsole("wait for the console's input");
}

void WindowsConsole::Flush() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(found_.output, &info)) LoseConsole("draw on the console");
  const COORD origin{info.srWindow.Left, info.srWindow.Top};
  if (origin.X != origin_.X || origin.Y != origin_.Y) shown_known_ = false;
  origin_ = origin;

  // The rectangle around every changed cell, in one write.
  int top = kScreenRows, bottom = -1, left = kScreenColumns, right = -1;
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      const std::size_t at = static_cast<std::size_t>(row * kScreenColumns + column);
      if (shown_known_ && SameCell(page_[at], shown_[at])) continue;
      top = std::min(top, row);
      bottom = std::max(bottom, row);
      left = std::min(left, column);
      right = std::max(right, column);
    }
  }
  if (bottom < 0) return;
  SMALL_RECT region{static_cast<SHORT>(origin_.X + left), static_cast<SHORT>(origin_.Y + top),
                    static_cast<SHORT>(origin_.X + right), static_cast<SHORT>(origin_.Y + bottom)};
  WriteConsoleOutputW(found_.output, page_.data(), COORD{kScreenColumns, kScreenRows},
                      COORD{static_cast<SHORT>(left), static_cast<SHORT>(top)}, &region);
  shown_ = page_;
  shown_known_ = true;
}

void WindowsConsole::PlaceCursor() {
  SetConsoleCursorPosition(found_.output, COORD{static_cast<SHORT>(origin_.X + cursor_column_ - 1),
                                                static_cast<SHORT>(origin_.Y + cursor_row_ - 1)});
}

void WindowsConsole::LoseConsole(const char* what) {
  if (g_taken_over.exchange(false)) found_.Restore();
  std::fprintf(stderr, "adq: cannot %s (error %lu)\n", what, static_cast<unsigned long>(GetLastError()));
  std::exit(1);
}

void WindowsConsole::ClearScreen() {
  BeginOperation();
  for (CHAR_INFO& cell : page_) {
    cell.Char.UnicodeChar = L' ';
    cell.Attributes = attribute_;
  }
  cursor_row_ = 1;
  cursor_column_ = 1;
}

void WindowsConsole::SetColor(int foreground, int background) {
  BeginOperation();
  attribute_ = Attribute(foreground, background);
}

void WindowsConsole::MoveCursor(int row, int column) {
  BeginOperation();
  cursor_row_ = row;
  cursor_column_ = column;
}

void WindowsConsole::PutText(std::string_view text) {
  BeginOperation();
  for (char c : text) {
    // Past column 80 nothing is written: the line never wraps.
    if (cursor_row_ >= 1 && cursor_row_ <= kScreenRows && cursor_column_ >= 1 &&
        cursor_column_ <= kScreenColumns) {
      CHAR_INFO& cell = page_[static_cast<std::size_t>((cursor_row_ - 1) * kScreenColumns + cursor_column_ - 1)];
      cell.Char.UnicodeChar = static_cast<WCHAR>(Cp437ToUnicode(static_cast<unsigned char>(c)));
      cell.Attributes = attribute_;
    }
    ++cursor_column_;
  }
}

Key WindowsConsole::PollKey() {
  BeginOperation();
  if (queue_.empty()) {
    // Nothing to do until a key comes: show the page and sleep.
    Flush();
    WaitForInput();
    ReadWaitingInput();
  }
  while (!queue_.empty()) {
    Key key = std::move(queue_.front());
    queue_.pop_front();
    // An F10 typed before the trap was armed is taken by the trap now.
    if (abort_routine_ && IsAbortKey(key)) {
      RunAbortRoutine();
      continue;
    }
    return key;
  }
  // A trapped F10 that came while waiting runs at the next operation.
  return {};
}

void WindowsConsole::TrapAbortKey(AbortRoutine routine) {
  BeginOperation();
  abort_routine_ = std::move(routine);
}

void WindowsConsole::EndProgram() {
  Flush();
  PlaceCursor();
  if (g_taken_over.exchange(false)) found_.Restore();
  std::exit(0);
}

std::unique_ptr<Console> OpenPlatformConsole() {
  const std::optional<FoundConsole> found =
      FoundConsole::Take(GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE));
  if (!found) {
    std::fputs("adq: standard input and output must be a console\n", stderr);
    std::exit(1);
  }
  return std::make_unique<WindowsConsole>(*found);
}

}  // namespace adq
