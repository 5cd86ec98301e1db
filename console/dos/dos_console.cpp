#include "console/dos/dos_console.h"

#include "console/dos/bios.h"
#include "console/dos/bios_key.h"
#include "console/dos/break_keys.h"
#include "console/dos/runtime/runtime.h"

namespace adq {
namespace {

constexpr std::uint8_t kColorText80x25 = 3;
constexpr std::uint8_t kMonochromeText = 7;
// The equipment word's display bits, and their value for a monochrome one.
constexpr std::uint16_t kEquipmentDisplay = 0x30;
constexpr std::uint16_t kEquipmentMonochrome = 0x30;
// The BIOS data area's rows on screen minus one; 0 where the BIOS (CGA,
// MDA) does not keep it.
constexpr std::uint16_t kBiosRowsMinusOne = 0x84;
constexpr std::uint16_t kVideoSegment = 0xb800;

// Colour text memory through FS: character in the low byte, attribute in
// the high one.
using VideoWord = volatile std::uint16_t __attribute__((address_space(257)));

std::uint16_t VideoCell(const PageCell& cell) {
  return static_cast<std::uint16_t>(cell.character | cell.Attribute() << 8);
}

// The cursor's shape to show at the end: the one found, or, when the
// program set the mode, that mode's own, as a shape means nothing in a
// mode with another character height.
std::uint16_t g_end_cursor_shape = 0;

// The failure path's end: vectors back, the cursor shown below the frame.
void GiveBackOnFailure() {
  dos::RestoreBreakKeys();
  dos::SetCursorPosition(ConsoleCore::kEndRow - 1, 0);
  dos::SetCursorShape(g_end_cursor_shape);
}

}  // namespace

bool DosConsole::SetUpColorTextScreen() {
  const dos::VideoState found = dos::ReadVideoState();
  // A monochrome adapter (MDA, Hercules) shows no B800, and its BIOS answers
  // a request for mode 3 by setting its own mode 7, which clears the
  // screen: it is told before anything is changed.
  if (found.mode == kMonochromeText ||
      (dos::EquipmentWord() & kEquipmentDisplay) == kEquipmentMonochrome) {
    return false;
  }
  g_end_cursor_shape = dos::ReadCursor().shape;
  const std::uint8_t rows_minus_one = dos::BiosDataByte(kBiosRowsMinusOne);
  const bool color_80x25 =
      found.mode == kColorText80x25 && (rows_minus_one == 0 || rows_minus_one == kScreenRows - 1);
  if (!color_80x25) {
    dos::SetVideoMode(kColorText80x25);  // which shows page 0
    g_end_cursor_shape = dos::ReadCursor().shape;
  } else if (found.page != 0) {
    // Page 0 is the one drawn into; left shown at the end, the last screen
    // stays in view.
    dos::ShowDisplayPage(0);
  }
  // An adapter neither test above knows may still not take the mode.
  return dos::ReadVideoState().mode == kColorText80x25;
}

DosConsole::DosConsole() {
  dos::IgnoreBreakKeys();
  dos::RestoreOnFailure(GiveBackOnFailure);
  dos::SetCursorShape(dos::kHiddenCursorShape);
  asm volatile("movw %0, %%fs" : : "r"(kVideoSegment));
}

void DosConsole::ReadWaitingKeys(std::vector<Key>& keys, std::size_t most) {
  std::uint16_t code;
  for (std::size_t taken = 0; taken < most && dos::KeyWaiting(code); ++taken) {
    keys.push_back(KeyFromBios(dos::ReadKey()));
  }
}

void DosConsole::ShowPage() {
  auto* video = reinterpret_cast<VideoWord*>(0);
  const Page& page = CurrentPage();
  for (std::size_t i = 0; i < page.cells.size(); ++i) video[i] = VideoCell(page.cells[i]);
}

void DosConsole::WaitForInput() {
  // A multitasker (Windows, OS/2, DESQview) takes the time slice; on bare
  // DOS the processor sleeps until the next interrupt, the keyboard's or
  // the timer's.
  if (!dos::ReleaseTimeSlice()) dos::HaltUntilInterrupt();
}

void DosConsole::End() {
  ShowPage();
  dos::SetCursorPosition(static_cast<std::uint8_t>(CursorRow() - 1),
                         static_cast<std::uint8_t>(CursorColumn() - 1));
  dos::SetCursorShape(g_end_cursor_shape);
  dos::RestoreBreakKeys();
  dos::Exit(0);
}

}  // namespace adq
