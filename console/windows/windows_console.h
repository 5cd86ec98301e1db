// The Windows console: the page drawn into the top-left 80x25 cells of the
// console window from a back buffer, keys read as the console's input events.
// A window smaller than 80x25 shows the size notice instead, and keys are
// dropped until the page fits again. When adq is alone on its console (it
// was started in a window of its own), the window closes with the process:
// the end keeps the last screen in view until a key is pressed, anew: a key
// still held from the last answer does not close it.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX  // std::min and std::max, not windows.h's macros
#endif
#include <windows.h>

#include <array>
#include <optional>

#include "console/console_core.h"
#include "console/windows/windows_keys.h"

namespace adq {

// The console's 16 colours, by attribute number (the PC's colour numbers).
using ColorTable = std::array<COLORREF, 16>;
// The VGA's, which adq shows its page in.
extern const ColorTable kVgaColorTable;
// The table of `output`, or none when it cannot be read.
std::optional<ColorTable> ReadColorTable(HANDLE output);
// Sets the table of `output`, the window staying where and as large as it is.
bool WriteColorTable(HANDLE output, const ColorTable& table);

// What adq changes in a console, as it found it, to put back at the end.
struct FoundConsole {
  HANDLE input = nullptr;
  HANDLE output = nullptr;
  DWORD input_mode = 0;
  CONSOLE_CURSOR_INFO cursor{};
  WORD attributes = 0;
  std::optional<ColorTable> colors;  // none: left as it is

  // Null when `input` or `output` is not a console.
  static std::optional<FoundConsole> Read(HANDLE input, HANDLE output);
  void Restore() const;
};

class WindowsConsole : public ConsoleCore {
 public:
  // Takes the console over: raw keys, Ctrl+C a key, the cursor hidden, the
  // VGA's colours.
  explicit WindowsConsole(const FoundConsole& found);
  ~WindowsConsole() override;
  WindowsConsole(const WindowsConsole&) = delete;
  WindowsConsole& operator=(const WindowsConsole&) = delete;

 private:
  using Cells = std::array<CHAR_INFO, kScreenRows * kScreenColumns>;

  // What the window shows.
  enum class Drawn { kNothing, kPage, kNotice };

  // Reads input events already waiting, without blocking, up to the next
  // change of the buffer's size; keys count at the window's size when they
  // were typed.
  void ReadWaitingKeys(std::vector<Key>& keys, std::size_t most) override;
  // Writes the cells that differ from what is shown, or the size notice.
  void ShowPage() override;
  // Under the notice it also wakes now and then to look at the window: a
  // console whose buffer is larger than its window reports no change of the
  // window's size.
  void WaitForInput() override;
  [[noreturn]] void End() override;
  // Under the size notice nothing is taken as an answer.
  bool AcceptsKeys() const override { return page_fits_; }

  // The console's input, each failure the end of adq.
  DWORD CountWaitingEvents();
  DWORD PeekEvents(INPUT_RECORD* records, DWORD most);
  // Reads `count` events and appends the key of each press among them.
  // While the notice stands, though the window may have grown already, a
  // press was made at the notice and makes no key but F10, which ends the
  // program from there.
  void TakeKeyEvents(DWORD count, std::vector<Key>& keys);
  // Reads the event of a change of the buffer's size, and takes the window
  // as it is now.
  void TakeResize();

  // The window's place and size in the screen buffer.
  SMALL_RECT ReadWindow();
  // Uses `window` as the one shown in; after a change the page or the
  // notice is drawn whole next.
  void UseWindow(const SMALL_RECT& window);
  void ShowNotice();
  void PlaceCursor();
  // Alone on its console: says so in the title and waits for a key.
  void WaitForAnyKeyWhenAlone();
  // Reads and drops the events waiting, noting the keys held.
  void DropWaitingEvents();
  [[noreturn]] void LoseConsole(const char* what);

  FoundConsole found_;
  HeldKeys held_;
  Cells cells_{};
  Cells shown_{};  // what the window shows while drawn_ is kPage
  Drawn drawn_ = Drawn::kNothing;
  bool drawn_in_window_ = false;       // drawn_ was drawn in window_ as it is
  SMALL_RECT window_{-1, -1, -1, -1};  // in the screen buffer; none yet
  bool page_fits_ = true;
  int notice_rows_ = 0;
};

}  // namespace adq
