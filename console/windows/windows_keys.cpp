// Keys without a character by virtual-key code, their PC codes from the
// shared table; Alt with a character by the PC keyboard's places;
// everything else is the character the console made of the press.
#include "console/windows/windows_keys.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "console/pc_keyboard.h"

namespace adq {
namespace {

struct VirtualPcKey {
  WORD virtual_key;
  PcKey key;
};
constexpr VirtualPcKey kPcKeys[] = {
    {VK_F1, PcKey::kF1},      {VK_F2, PcKey::kF2},       {VK_F3, PcKey::kF3},
    {VK_F4, PcKey::kF4},      {VK_F5, PcKey::kF5},       {VK_F6, PcKey::kF6},
    {VK_F7, PcKey::kF7},      {VK_F8, PcKey::kF8},       {VK_F9, PcKey::kF9},
    {VK_F10, PcKey::kF10},    {VK_F11, PcKey::kF11},     {VK_F12, PcKey::kF12},
    {VK_HOME, PcKey::kHome},  {VK_UP, PcKey::kUp},       {VK_PRIOR, PcKey::kPgUp},
    {VK_LEFT, PcKey::kLeft},  {VK_RIGHT, PcKey::kRight}, {VK_END, PcKey::kEnd},
    {VK_DOWN, PcKey::kDown},  {VK_NEXT, PcKey::kPgDn},   {VK_INSERT, PcKey::kIns},
    {VK_DELETE, PcKey::kDel},
};

// The keys with a character whose Alt code is not named by their
// virtual-key code ('A'-'Z' and '0'-'9' are their own), as that character.
struct AltKey {
  WORD virtual_key;
  char key;
};
constexpr AltKey kAltKeys[] = {
    {VK_TAB, '\t'},      {VK_BACK, '\b'},     {VK_RETURN, '\r'},
    {VK_ESCAPE, '\x1b'}, {VK_OEM_MINUS, '-'}, {VK_OEM_PLUS, '='},
};

// Keys that only change what other keys mean.
constexpr WORD kModifierKeys[] = {
    VK_SHIFT, VK_CONTROL, VK_MENU, VK_LSHIFT, VK_RSHIFT,  VK_LCONTROL, VK_RCONTROL,
    VK_LMENU, VK_RMENU,   VK_LWIN, VK_RWIN,   VK_CAPITAL, VK_NUMLOCK,  VK_SCROLL,
};

constexpr DWORD kAlt = LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;
constexpr DWORD kCtrl = LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;

std::uint8_t PcModifiersOf(DWORD state) {
  std::uint8_t modifiers = kPcNone;
  if (state & SHIFT_PRESSED) modifiers |= kPcShift;
  if (state & kAlt) modifiers |= kPcAlt;
  if (state & kCtrl) modifiers |= kPcCtrl;
  return modifiers;
}

// 0 for a key without an Alt code.
char AltCharacter(WORD virtual_key) {
  if ((virtual_key >= 'A' && virtual_key <= 'Z') || (virtual_key >= '0' && virtual_key <= '9')) {
    return static_cast<char>(virtual_key);
  }
  const auto* it = std::find_if(std::begin(kAltKeys), std::end(kAltKeys),
                                [&](const AltKey& key) { return key.virtual_key == virtual_key; });
  return it == std::end(kAltKeys) ? '\0' : it->key;
}

}  // namespace

std::optional<Key> KeyFromEvent(const KEY_EVENT_RECORD& event) {
  if (!event.bKeyDown) return std::nullopt;
  const DWORD state = event.dwControlKeyState;
  const WORD virtual_key = event.wVirtualKeyCode;

  const auto* named =
      std::find_if(std::begin(kPcKeys), std::end(kPcKeys),
                   [&](const VirtualPcKey& key) { return key.virtual_key == virtual_key; });
  if (named != std::end(kPcKeys)) return ScanKey(PcScanCode(named->key, PcModifiersOf(state)));

  const int shared = SharedRuleScanCode(AltCharacter(virtual_key), PcModifiersOf(state));
  if (shared == 0) return std::nullopt;
  if (shared != kNoSharedRule) return ScanKey(static_cast<unsigned char>(shared));
  // Enter is 13 whatever the console makes of Ctrl+Enter.
  if (virtual_key == VK_RETURN) return Key(1, kEnterKey);

  const auto character = static_cast<unsigned>(event.uChar.UnicodeChar);
  if (character == 0 || character > 0x7f) return std::nullopt;
  return Key(1, static_cast<char>(character));
}

bool HeldKeys::Note(const KEY_EVENT_RECORD& event) {
  const std::size_t key = event.wVirtualKeyCode % down_.size();
  const bool was_down = down_[key];
  down_[key] = event.bKeyDown != FALSE;
  return event.bKeyDown && !was_down;
}

bool IsAnyKeyPress(const KEY_EVENT_RECORD& event) {
  return event.bKeyDown && std::find(std::begin(kModifierKeys), std::end(kModifierKeys),
                                     event.wVirtualKeyCode) == std::end(kModifierKeys);
}

}  // namespace adq
