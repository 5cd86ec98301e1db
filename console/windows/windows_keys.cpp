// Named keys by virtual-key code, each with its PC scan codes per modifier;
// Alt with a character by the PC keyboard's rows; everything else is the
// character the console made of the press.
#include "console/windows/windows_keys.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "console/pc_keyboard.h"

namespace adq {
namespace {

using Byte = unsigned char;

// 0 where the PC has no code for the combination. A key whose plain code is
// 0 gives its character when pressed alone.
struct NamedKey {
  WORD virtual_key;
  Byte plain, shift, ctrl, alt;
};
constexpr NamedKey kNamedKeys[] = {
    {VK_F1, 59, 84, 94, 104},    {VK_F2, 60, 85, 95, 105},     {VK_F3, 61, 86, 96, 106},
    {VK_F4, 62, 87, 97, 107},    {VK_F5, 63, 88, 98, 108},     {VK_F6, 64, 89, 99, 109},
    {VK_F7, 65, 90, 100, 110},   {VK_F8, 66, 91, 101, 111},    {VK_F9, 67, 92, 102, 112},
    {VK_F10, 68, 93, 103, 113},  {VK_F11, 133, 135, 137, 139}, {VK_F12, 134, 136, 138, 140},
    {VK_HOME, 71, 0, 119, 151},  {VK_UP, 72, 0, 141, 152},     {VK_PRIOR, 73, 0, 132, 153},
    {VK_LEFT, 75, 0, 115, 155},  {VK_RIGHT, 77, 0, 116, 157},  {VK_END, 79, 0, 117, 159},
    {VK_DOWN, 80, 0, 145, 160},  {VK_NEXT, 81, 0, 118, 161},   {VK_INSERT, 82, 0, 146, 162},
    {VK_DELETE, 83, 0, 147, 163},
    // Keys with a character of their own, coded only in combination.
    {VK_TAB, 0, 15, 0, 165},     {VK_BACK, 0, 0, 0, 14},       {VK_RETURN, 0, 0, 0, 28},
    {VK_ESCAPE, 0, 0, 0, 1},
};

// The keys whose Alt code is not named by their virtual-key code.
struct AltKey {
  WORD virtual_key;
  char key;
};
constexpr AltKey kAltKeys[] = {{VK_OEM_MINUS, '-'}, {VK_OEM_PLUS, '='}};

constexpr DWORD kAlt = LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;
constexpr DWORD kCtrl = LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;

// Ctrl wins over Alt, Alt over Shift, as in the terminal console.
Byte NamedCode(const NamedKey& key, DWORD state) {
  if ((state & kCtrl) && key.ctrl) return key.ctrl;
  if ((state & kAlt) && key.alt) return key.alt;
  if ((state & SHIFT_PRESSED) && key.shift) return key.shift;
  // A combination without a code of its own counts as the key alone.
  return key.plain;
}

// 0 for a key without an Alt code.
Byte AltCode(WORD virtual_key) {
  // 'A'-'Z' and '0'-'9' are their own virtual-key codes.
  if ((virtual_key >= 'A' && virtual_key <= 'Z') || (virtual_key >= '0' && virtual_key <= '9')) {
    return AltScanCode(static_cast<char>(virtual_key));
  }
  const auto* it = std::find_if(std::begin(kAltKeys), std::end(kAltKeys),
                                [&](const AltKey& key) { return key.virtual_key == virtual_key; });
  return it == std::end(kAltKeys) ? 0 : AltScanCode(it->key);
}

}  // namespace

std::optional<Key> KeyFromEvent(const KEY_EVENT_RECORD& event) {
  if (!event.bKeyDown) return std::nullopt;
  const DWORD state = event.dwControlKeyState;
  const WORD virtual_key = event.wVirtualKeyCode;

  const auto* named = std::find_if(std::begin(kNamedKeys), std::end(kNamedKeys),
                                   [&](const NamedKey& key) { return key.virtual_key == virtual_key; });
  if (named != std::end(kNamedKeys)) {
    if (const Byte code = NamedCode(*named, state)) return ScanKey(code);
    // Enter is 13 whatever the console makes of Ctrl+Enter.
    if (virtual_key == VK_RETURN) return Key(1, kEnterKey);
  }

  // Alt without Ctrl; both together are AltGr, which makes characters.
  const bool alt_only = (state & kAlt) && !(state & kCtrl);
  if (alt_only) {
    if (const Byte code = AltCode(virtual_key)) return ScanKey(code);
    return std::nullopt;
  }

  const auto character = static_cast<unsigned>(event.uChar.UnicodeChar);
  if (character == 0 || character > 0x7f) return std::nullopt;
  return Key(1, static_cast<char>(character));
}

void AppendKeys(const KEY_EVENT_RECORD& event, std::vector<Key>& keys) {
  const std::optional<Key> key = KeyFromEvent(event);
  if (!key) return;
  // A count of 0 still means the key was pressed once.
  const int repeats = std::max<int>(1, event.wRepeatCount);
  keys.insert(keys.end(), static_cast<std::size_t>(repeats), *key);
}

}  // namespace adq
