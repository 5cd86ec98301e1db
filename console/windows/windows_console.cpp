#include "console/windows/windows_console.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "console/cp437.h"
#include "console/platform_console.h"
#include "console/size_notice_lines.h"
#include "console/vga_palette.h"
#include "console/windows/windows_keys.h"

namespace adq {
namespace {

// Keys come as they are pressed, Ctrl+C among them; besides keys only the
// changes of the buffer's size come (WINDOW_BUFFER_SIZE_EVENT).
constexpr DWORD kModesOff = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                            ENABLE_MOUSE_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT;
constexpr DWORD kModesOn = ENABLE_WINDOW_INPUT;

// How often a wait under the size notice looks at the window.
constexpr DWORD kNoticeLookMilliseconds = 250;

// The title while a console of adq's own waits for a key to close.
constexpr wchar_t kClosingTitle[] = L"adq - press any key to close";

bool SameCell(const CHAR_INFO& a, const CHAR_INFO& b) {
  return a.Char.UnicodeChar == b.Char.UnicodeChar && a.Attributes == b.Attributes;
}

bool SameRectangle(const SMALL_RECT& a, const SMALL_RECT& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

// How many of `count` events come before the first change of the buffer's
// size among them.
DWORD EventsBeforeResize(const INPUT_RECORD* records, DWORD count) {
  DWORD before = 0;
  while (before < count && records[before].EventType != WINDOW_BUFFER_SIZE_EVENT) ++before;
  return before;
}

constexpr ColorTable MakeVgaColorTable() {
  ColorTable table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    table[i] = RGB(kVgaPalette[i].red, kVgaPalette[i].green, kVgaPalette[i].blue);
  }
  return table;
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

constinit const ColorTable kVgaColorTable = MakeVgaColorTable();

std::optional<ColorTable> ReadColorTable(HANDLE output) {
  CONSOLE_SCREEN_BUFFER_INFOEX info{};
  info.cbSize = sizeof info;
  if (!GetConsoleScreenBufferInfoEx(output, &info)) return std::nullopt;
  ColorTable table;
  std::copy(std::begin(info.ColorTable), std::end(info.ColorTable), table.begin());
  return table;
}

bool WriteColorTable(HANDLE output, const ColorTable& table) {
  CONSOLE_SCREEN_BUFFER_INFOEX info{};
  info.cbSize = sizeof info;
  if (!GetConsoleScreenBufferInfoEx(output, &info)) return false;
  const SMALL_RECT window = info.srWindow;
  std::copy(table.begin(), table.end(), std::begin(info.ColorTable));
  if (!SetConsoleScreenBufferInfoEx(output, &info)) return false;
  // Windows' console takes the window it is given as one row and one column
  // smaller than the one it reported: put it back as it was.
  CONSOLE_SCREEN_BUFFER_INFO now;
  if (GetConsoleScreenBufferInfo(output, &now) && !SameRectangle(now.srWindow, window)) {
    SetConsoleWindowInfo(output, TRUE, &window);
  }
  return true;
}

std::optional<FoundConsole> FoundConsole::Read(HANDLE input, HANDLE output) {
  FoundConsole found;
  found.input = input;
  found.output = output;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleMode(input, &found.input_mode) || !GetConsoleScreenBufferInfo(output, &info) ||
      !GetConsoleCursorInfo(output, &found.cursor)) {
    return std::nullopt;
  }
  found.attributes = info.wAttributes;
  found.colors = ReadColorTable(output);
  return found;
}

void FoundConsole::Restore() const {
  SetConsoleMode(input, input_mode);
  SetConsoleCursorInfo(output, &cursor);
  SetConsoleTextAttribute(output, attributes);
  if (colors) WriteColorTable(output, *colors);
}

WindowsConsole::WindowsConsole(const FoundConsole& found) : found_(found) {
  g_found = found;
  g_taken_over = true;
  SetConsoleCtrlHandler(OnControlEvent, TRUE);
  SetConsoleMode(found_.input, (found_.input_mode & ~kModesOff) | kModesOn);
  CONSOLE_CURSOR_INFO hidden = found_.cursor;
  hidden.bVisible = FALSE;
  SetConsoleCursorInfo(found_.output, &hidden);
  // The page in the PC's own colours, not the console's scheme; only where
  // the table can be put back.
  if (found_.colors) WriteColorTable(found_.output, kVgaColorTable);
}

WindowsConsole::~WindowsConsole() {
  if (g_taken_over.exchange(false)) found_.Restore();
  SetConsoleCtrlHandler(OnControlEvent, FALSE);
}

void WindowsConsole::ReadWaitingKeys(std::vector<Key>& keys, std::size_t most) {
  const std::size_t first = keys.size();
  while (keys.size() < most) {
    if (CountWaitingEvents() == 0) break;
    // The window is read before the events are counted again: a change of
    // size it shows by then has its event among those counted, and the keys
    // before that event were typed at the size before it, and are answers
    // or not by that. With no such event, the window may still have
    // changed: Windows' console reports none when its buffer is larger than
    // its window.
    const SMALL_RECT window = ReadWindow();
    const DWORD waiting = CountWaitingEvents();
    if (waiting == 0) break;
    // An event makes at most one key: as many are looked at as there is
    // room for.
    INPUT_RECORD records[64];
    const DWORD peeked =
        PeekEvents(records, std::min<DWORD>({waiting, static_cast<DWORD>(std::size(records)),
                                             static_cast<DWORD>(most - keys.size())}));
    const DWORD before_resize = EventsBeforeResize(records, peeked);
    if (before_resize == 0) {
      // The change of size comes first; after keys, it waits for the next call.
      if (keys.size() > first) break;
      TakeResize();
      continue;
    }
    const bool resized = before_resize < peeked;
    // Unless every event waiting was looked at: the change's may come later.
    if (!resized && peeked == waiting) UseWindow(window);
    TakeKeyEvents(before_resize, keys);
    if (resized) break;
  }
}

DWORD WindowsConsole::CountWaitingEvents() {
  DWORD waiting = 0;
  if (!GetNumberOfConsoleInputEvents(found_.input, &waiting))
    LoseConsole("read the console's input");
  return waiting;
}

DWORD WindowsConsole::PeekEvents(INPUT_RECORD* records, DWORD most) {
  DWORD peeked = 0;
  if (!PeekConsoleInputW(found_.input, records, most, &peeked))
    LoseConsole("read the console's input");
  return peeked;
}

void WindowsConsole::TakeKeyEvents(DWORD count, std::vector<Key>& keys) {
  INPUT_RECORD records[64];
  DWORD read = 0;
  if (!ReadConsoleInputW(found_.input, records, std::min<DWORD>(count, std::size(records)), &read))
    LoseConsole("read the console's input");
  for (DWORD i = 0; i < read; ++i) {
    if (records[i].EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& event = records[i].Event.KeyEvent;
    if (!held_.Note(event)) continue;
    const std::optional<Key> key = KeyFromEvent(event);
    if (!key || (drawn_ == Drawn::kNotice && !IsAbortKey(*key))) continue;
    keys.push_back(*key);
  }
}

void WindowsConsole::TakeResize() {
  INPUT_RECORD record;
  DWORD read = 0;
  if (!ReadConsoleInputW(found_.input, &record, 1, &read)) LoseConsole("read the console's input");
  UseWindow(ReadWindow());
}

void WindowsConsole::WaitForInput() {
  const DWORD woken =
      WaitForSingleObject(found_.input, page_fits_ ? INFINITE : kNoticeLookMilliseconds);
  if (woken == WAIT_TIMEOUT) {
    UseWindow(ReadWindow());
    return;
  }
  if (woken != WAIT_OBJECT_0) LoseConsole("wait for the console's input");
}

SMALL_RECT WindowsConsole::ReadWindow() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(found_.output, &info)) LoseConsole("draw on the console");
  return info.srWindow;
}

void WindowsConsole::UseWindow(const SMALL_RECT& window) {
  if (SameRectangle(window, window_)) return;
  window_ = window;
  page_fits_ = PageFits(window_.Right - window_.Left + 1, window_.Bottom - window_.Top + 1);
  drawn_in_window_ = false;
}

void WindowsConsole::ShowPage() {
  UseWindow(ReadWindow());
  if (!page_fits_) {
    ShowNotice();
    return;
  }

  const Page& page = CurrentPage();
  for (std::size_t at = 0; at < cells_.size(); ++at) {
    const PageCell& cell = page.cells[at];
    cells_[at].Char.UnicodeChar = static_cast<WCHAR>(Cp437ToUnicode(cell.character));
    cells_[at].Attributes = cell.Attribute();
  }

  // The rectangle around every changed cell, in one write.
  const bool shown_known = drawn_ == Drawn::kPage && drawn_in_window_;
  int top = kScreenRows, bottom = -1, left = kScreenColumns, right = -1;
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      const std::size_t at = static_cast<std::size_t>(row * kScreenColumns + column);
      if (shown_known && SameCell(cells_[at], shown_[at])) continue;
      top = std::min(top, row);
      bottom = std::max(bottom, row);
      left = std::min(left, column);
      right = std::max(right, column);
    }
  }
  if (bottom < 0) return;
  SMALL_RECT region{static_cast<SHORT>(window_.Left + left), static_cast<SHORT>(window_.Top + top),
                    static_cast<SHORT>(window_.Left + right),
                    static_cast<SHORT>(window_.Top + bottom)};
  WriteConsoleOutputW(found_.output, cells_.data(), COORD{kScreenColumns, kScreenRows},
                      COORD{static_cast<SHORT>(left), static_cast<SHORT>(top)}, &region);
  shown_ = cells_;
  drawn_ = Drawn::kPage;
  drawn_in_window_ = true;
}

void WindowsConsole::ShowNotice() {
  if (drawn_ == Drawn::kNotice && drawn_in_window_) return;
  // The whole window in the console's own colours, the notice at its top.
  const int columns = window_.Right - window_.Left + 1;
  const int rows = window_.Bottom - window_.Top + 1;
  CHAR_INFO blank{};
  blank.Char.UnicodeChar = L' ';
  blank.Attributes = found_.attributes;
  std::vector<CHAR_INFO> cells(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows),
                               blank);
  const std::vector<std::string> lines = SizeNoticeLines("console window", columns, rows);
  for (std::size_t row = 0; row < lines.size(); ++row) {
    for (std::size_t column = 0; column < lines[row].size(); ++column) {
      cells[row * static_cast<std::size_t>(columns) + column].Char.UnicodeChar =
          static_cast<WCHAR>(static_cast<unsigned char>(lines[row][column]));
    }
  }
  SMALL_RECT region = window_;
  WriteConsoleOutputW(found_.output, cells.data(),
                      COORD{static_cast<SHORT>(columns), static_cast<SHORT>(rows)}, COORD{0, 0},
                      &region);
  notice_rows_ = static_cast<int>(lines.size());
  drawn_ = Drawn::kNotice;
  drawn_in_window_ = true;
}

void WindowsConsole::PlaceCursor() {
  // Under the notice, on the row below it.
  const int row =
      page_fits_ ? CursorRow() - 1 : std::min(notice_rows_, window_.Bottom - window_.Top);
  const int column = page_fits_ ? CursorColumn() - 1 : 0;
  SetConsoleCursorPosition(found_.output, COORD{static_cast<SHORT>(window_.Left + column),
                                                static_cast<SHORT>(window_.Top + row)});
}

void WindowsConsole::WaitForAnyKeyWhenAlone() {
  // Started in a window of its own, adq is the only process on its console,
  // and the window closes when it ends: the result would be gone at once.
  DWORD processes[2];
  if (GetConsoleProcessList(processes, static_cast<DWORD>(std::size(processes))) != 1) return;
  // Keys typed before the end are no answer to the title's request. They
  // are read rather than flushed: a key still held from the last answer
  // must be known as held, or its next repeat would close the window.
  DropWaitingEvents();
  SetConsoleCursorInfo(found_.output, &found_.cursor);
  wchar_t title[1024] = L"";
  SetLastError(ERROR_SUCCESS);
  const bool title_known = GetConsoleTitleW(title, static_cast<DWORD>(std::size(title))) > 0 ||
                           GetLastError() == ERROR_SUCCESS;
  SetConsoleTitleW(kClosingTitle);
  for (;;) {
    if (WaitForSingleObject(found_.input, INFINITE) != WAIT_OBJECT_0) break;
    INPUT_RECORD record;
    DWORD read = 0;
    if (!ReadConsoleInputW(found_.input, &record, 1, &read)) break;
    if (read == 1 && record.EventType == KEY_EVENT && held_.Note(record.Event.KeyEvent) &&
        IsAnyKeyPress(record.Event.KeyEvent)) {
      break;
    }
  }
  if (title_known) SetConsoleTitleW(title);
}

void WindowsConsole::DropWaitingEvents() {
  INPUT_RECORD records[64];
  DWORD waiting = 0;
  DWORD read = 0;
  while (GetNumberOfConsoleInputEvents(found_.input, &waiting) && waiting > 0 &&
         ReadConsoleInputW(found_.input, records,
                           std::min<DWORD>(waiting, static_cast<DWORD>(std::size(records))),
                           &read)) {
    for (DWORD i = 0; i < read; ++i) {
      if (records[i].EventType == KEY_EVENT) held_.Note(records[i].Event.KeyEvent);
    }
  }
}

void WindowsConsole::LoseConsole(const char* what) {
  if (g_taken_over.exchange(false)) found_.Restore();
  std::fprintf(stderr, "adq: cannot %s (error %lu)\n", what,
               static_cast<unsigned long>(GetLastError()));
  std::exit(1);
}

void WindowsConsole::End() {
  ShowPage();
  PlaceCursor();
  WaitForAnyKeyWhenAlone();
  if (g_taken_over.exchange(false)) found_.Restore();
  std::exit(0);
}

std::unique_ptr<Console> OpenPlatformConsole() {
  const std::optional<FoundConsole> found =
      FoundConsole::Read(GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE));
  if (!found) {
    std::fputs("adq: standard input and output must be a console\n", stderr);
    std::exit(1);
  }
  return std::make_unique<WindowsConsole>(*found);
}

}  // namespace adq
