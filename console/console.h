// The text console the questionnaire draws and reads with: an 80x25 page of
// code page 437 cells in the PC's 16 colours, and a keyboard queue.
#pragma once

#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

namespace adq {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;

// The PC text palette, by number; background 0-7, foreground 0-15.
enum PcColor : int {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kBrown = 6,
  kLightGrey = 7,
  kDarkGrey = 8,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kLightMagenta = 13,
  kYellow = 14,
  kBrightWhite = 15,
};

// A key as PollKey returns it: empty when none waits, one character, or
// character 0 followed by a PC scan code for a key without a character.
using Key = std::string;

inline constexpr char kEnterKey = 13;

// PC scan codes of the function keys that end the program once armed.
inline constexpr unsigned char kScanF10 = 68;
inline constexpr unsigned char kScanShiftF10 = 93;
inline constexpr unsigned char kScanCtrlF10 = 103;
inline constexpr unsigned char kScanAltF10 = 113;

inline Key ScanKey(unsigned char scan_code) { return Key{'\0', static_cast<char>(scan_code)}; }

// F10 alone or with Shift, Ctrl or Alt.
inline bool IsAbortKey(std::string_view key) {
  if (key.size() != 2 || key[0] != '\0') return false;
  const auto code = static_cast<unsigned char>(key[1]);
  return code == kScanF10 || code == kScanShiftF10 || code == kScanCtrlF10 || code == kScanAltF10;
}

class Console {
 public:
  using AbortRoutine = std::function<void()>;

  virtual ~Console() = default;

  // Blanks all 25 rows in the current colours; cursor to row 1, column 1.
  virtual void ClearScreen() = 0;
  // Applies to later output only.
  virtual void SetColor(int foreground, int background) = 0;
  // Row 1-25, column 1-80.
  virtual void MoveCursor(int row, int column) = 0;
  // Code page 437 bytes at the cursor in the current colours; the cursor is
  // left after the last character. Never wraps or scrolls.
  virtual void PutText(std::string_view text) = 0;
  // The oldest key, or empty when none waits. When none waits, a real
  // console first waits, using no processor time, until a key or an event
  // arrives: returning at once, as a bare poll would, makes the caller's
  // loop keep a processor busy while the user reads. It still returns empty
  // after an event that was no key, so callers loop as over a poll.
  virtual Key PollKey() = 0;
  // From now on F10 (with or without Shift, Ctrl, Alt) stays out of the key
  // queue and the routine runs at the next operation.
  virtual void TrapAbortKey(AbortRoutine routine) = 0;
  // Leaves the screen as drawn, shows the cursor where it stands and ends
  // the program with status 0.
  [[noreturn]] virtual void EndProgram() = 0;
};

// Written after a call that never returns where the compiler cannot tell:
// g++ does not carry [[noreturn]] through a virtual call (EndProgram, a
// platform's End), nor can it know a page script's function that never
// wakes. Should the call return after all, the process ends here.
[[noreturn]] inline void NotReached() { std::abort(); }

}  // namespace adq
