#include "console/windows/windows_console.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "console/cp437.h"
#include "console/platform_console.h"
#include "console/vga_palette.h"
#include "console/windows/windows_keys.h"

namespace adq {
namespace {

// Keys come as they are pressed, Ctrl+C among them, and only keys come.
constexpr DWORD kModesOff = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                            ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT;

bool SameCell(const CHAR_INFO& a, const CHAR_INFO& b) {
  return a.Char.UnicodeChar == b.Char.UnicodeChar && a.Attributes == b.Attributes;
}

constexpr ColourTable MakeVgaColourTable() {
  ColourTable table{};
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

constinit const ColourTable kVgaColourTable = MakeVgaColourTable();

std::optional<ColourTable> ReadColourTable(HANDLE output) {
  CONSOLE_SCREEN_BUFFER_INFOEX info{};
  info.cbSize = sizeof info;
  if (!GetConsoleScreenBufferInfoEx(output, &info)) return std::nullopt;
  ColourTable table;
  std::copy(std::begin(info.ColorTable), std::end(info.ColorTable), table.begin());
  return table;
}

bool WriteColourTable(HANDLE output, const ColourTable& table) {
  CONSOLE_SCREEN_BUFFER_INFOEX info{};
  info.cbSize = sizeof info;
  if (!GetConsoleScreenBufferInfoEx(output, &info)) return false;
  const SMALL_RECT window = info.srWindow;
  std::copy(table.begin(), table.end(), std::begin(info.ColorTable));
  if (!SetConsoleScreenBufferInfoEx(output, &info)) return false;
  // Windows' console takes the window it is given as one row and one column
  // smaller than the one it reported: put it back as it was.
  CONSOLE_SCREEN_BUFFER_INFO now;
  if (GetConsoleScreenBufferInfo(output, &now) &&
      (now.srWindow.Left != window.Left || now.srWindow.Top != window.Top || now.srWindow.Right != window.Right ||
       now.srWindow.Bottom != window.Bottom)) {
    SetConsoleWindowInfo(output, TRUE, &window);
  }
  return true;
}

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
  found.colours = ReadColourTable(output);
  return found;
}

void FoundConsole::Restore() const {
  SetConsoleMode(input, input_mode);
  SetConsoleCursorInfo(output, &cursor);
  SetConsoleTextAttribute(output, attributes);
  if (colours) WriteColourTable(output, *colours);
}

WindowsConsole::WindowsConsole(const FoundConsole& found) : found_(found) {
  g_found = found;
  g_taken_over = true;
  SetConsoleCtrlHandler(OnControlEvent, TRUE);
  SetConsoleMode(found_.input, found_.input_mode & ~kModesOff);
  CONSOLE_CURSOR_INFO hidden = found_.cursor;
  hidden.bVisible = FALSE;
  SetConsoleCursorInfo(found_.output, &hidden);
  // The page in the PC's own colours, not the console's scheme; only where
  // the table can be put back.
  if (found_.colours) WriteColourTable(found_.output, kVgaColourTable);
}

WindowsConsole::~WindowsConsole() {
  if (g_taken_over.exchange(false)) found_.Restore();
  SetConsoleCtrlHandler(OnControlEvent, FALSE);
}

void WindowsConsole::TakeWaitingInput(std::vector<Key>& keys, std::size_t most) {
  while (keys.size() < most) {
    DWORD waiting = 0;
    if (!GetNumberOfConsoleInputEvents(found_.input, &waiting)) LoseConsole("read the console's input");
    if (waiting == 0) break;
    // An event makes at most one key, but for its repeats: the repeats of a
    // held key past the queue's room are dropped.
    INPUT_RECORD records[64];
    const DWORD wanted = std::min<DWORD>({waiting, static_cast<DWORD>(std::size(records)),
                                          static_cast<DWORD>(most - keys.size())});
    DWORD read = 0;
    if (!ReadConsoleInputW(found_.input, records, wanted, &read)) LoseConsole("read the console's input");
    for (DWORD i = 0; i < read; ++i) {
      if (records[i].EventType == KEY_EVENT) AppendKeys(records[i].Event.KeyEvent, keys);
    }
    if (keys.size() > most) keys.resize(most);
  }
}

void WindowsConsole::WaitForInput() {
  if (WaitForSingleObject(found_.input, INFINITE) != WAIT_OBJECT_0) LoseConsole("wait for the console's input");
}

void WindowsConsole::ShowPage() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(found_.output, &info)) LoseConsole("draw on the console");
  const COORD origin{info.srWindow.Left, info.srWindow.Top};
  if (origin.X != origin_.X || origin.Y != origin_.Y) shown_known_ = false;
  origin_ = origin;

  const Page& page = CurrentPage();
  for (std::size_t at = 0; at < cells_.size(); ++at) {
    const PageCell& cell = page.cells[at];
    cells_[at].Char.UnicodeChar = static_cast<WCHAR>(Cp437ToUnicode(cell.character));
    cells_[at].Attributes = cell.Attribute();
  }

  // The rectangle around every changed cell, in one write.
  int top = kScreenRows, bottom = -1, left = kScreenColumns, right = -1;
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      const std::size_t at = static_cast<std::size_t>(row * kScreenColumns + column);
      if (shown_known_ && SameCell(cells_[at], shown_[at])) continue;
      top = std::min(top, row);
      bottom = std::max(bottom, row);
      left = std::min(left, column);
      right = std::max(right, column);
    }
  }
  if (bottom < 0) return;
  SMALL_RECT region{static_cast<SHORT>(origin_.X + left), static_cast<SHORT>(origin_.Y + top),
                    static_cast<SHORT>(origin_.X + right), static_cast<SHORT>(origin_.Y + bottom)};
  WriteConsoleOutputW(found_.output, cells_.data(), COORD{kScreenColumns, kScreenRows},
                      COORD{static_cast<SHORT>(left), static_cast<SHORT>(top)}, &region);
  shown_ = cells_;
  shown_known_ = true;
}

void WindowsConsole::PlaceCursor() {
  SetConsoleCursorPosition(found_.output, COORD{static_cast<SHORT>(origin_.X + CursorColumn() - 1),
                                                static_cast<SHORT>(origin_.Y + CursorRow() - 1)});
}

void WindowsConsole::LoseConsole(const char* what) {
  if (g_taken_over.exchange(false)) found_.Restore();
  std::fprintf(stderr, "adq: cannot %s (error %lu)\n", what, static_cast<unsigned long>(GetLastError()));
  std::exit(1);
}

void WindowsConsole::End() {
  ShowPage();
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
