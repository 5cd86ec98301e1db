// The Windows console's key events as keys: the same keys the terminal
// console gives, Ctrl+C and F10 included.
#include "console/windows/windows_keys.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace adq {
namespace {

constexpr DWORD kShift = SHIFT_PRESSED;
constexpr DWORD kLeftCtrl = LEFT_CTRL_PRESSED;
constexpr DWORD kRightCtrl = RIGHT_CTRL_PRESSED;
constexpr DWORD kLeftAlt = LEFT_ALT_PRESSED;
constexpr DWORD kRightAlt = RIGHT_ALT_PRESSED;

KEY_EVENT_RECORD Press(WORD virtual_key, wchar_t character, DWORD state = 0, WORD repeats = 1) {
  KEY_EVENT_RECORD event{};
  event.bKeyDown = TRUE;
  event.wRepeatCount = repeats;
  event.wVirtualKeyCode = virtual_key;
  event.uChar.UnicodeChar = character;
  event.dwControlKeyState = state;
  return event;
}

KEY_EVENT_RECORD Release(KEY_EVENT_RECORD event) {
  event.bKeyDown = FALSE;
  return event;
}

std::string Shown(const Key& key) {
  std::string out;
  for (char c : key)
    out += (out.empty() ? "" : ",") + std::to_string(static_cast<unsigned char>(c));
  return "{" + out + "}";
}

struct KeyCase {
  const char* name;
  KEY_EVENT_RECORD event;
  Key expected;
};
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class KeyFromEventTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyFromEventTest, GivesTheTerminalConsolesKey) {
  const KeyCase& c = GetParam();
  const std::optional<Key> key = KeyFromEvent(c.event);
  ASSERT_TRUE(key.has_value()) << c.name;
  EXPECT_EQ(Shown(*key), Shown(c.expected)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Characters, KeyFromEventTest,
    ::testing::Values(
        KeyCase{"y", Press('Y', L'y'), "y"}, KeyCase{"Shift+Y", Press('Y', L'Y', kShift), "Y"},
        KeyCase{"n", Press('N', L'n'), "n"}, KeyCase{"digit", Press('7', L'7'), "7"},
        KeyCase{"Enter", Press(VK_RETURN, L'\r'), Key(1, kEnterKey)},
        KeyCase{"keypad Enter", Press(VK_RETURN, L'\r', ENHANCED_KEY), Key(1, kEnterKey)},
        KeyCase{"Ctrl+Enter", Press(VK_RETURN, L'\n', kLeftCtrl), Key(1, kEnterKey)},
        KeyCase{"Ctrl+C", Press('C', 3, kLeftCtrl), "\x03"},
        KeyCase{"right Ctrl+C", Press('C', 3, kRightCtrl), "\x03"},
        KeyCase{"Escape", Press(VK_ESCAPE, 27), "\x1b"},
        KeyCase{"Backspace", Press(VK_BACK, 8), "\b"}, KeyCase{"Tab", Press(VK_TAB, L'\t'), "\t"},
        // Right Alt with Ctrl is AltGr, which makes characters.
        KeyCase{"AltGr+Q as @", Press('Q', L'@', kRightAlt | kLeftCtrl), "@"}));

INSTANTIATE_TEST_SUITE_P(
    AbortKeys, KeyFromEventTest,
    ::testing::Values(
        KeyCase{"F10", Press(VK_F10, 0), ScanKey(kScanF10)},
        KeyCase{"Shift+F10", Press(VK_F10, 0, kShift), ScanKey(kScanShiftF10)},
        KeyCase{"Ctrl+F10", Press(VK_F10, 0, kLeftCtrl), ScanKey(kScanCtrlF10)},
        KeyCase{"right Ctrl+F10", Press(VK_F10, 0, kRightCtrl), ScanKey(kScanCtrlF10)},
        KeyCase{"Alt+F10", Press(VK_F10, 0, kLeftAlt), ScanKey(kScanAltF10)},
        KeyCase{"right Alt+F10", Press(VK_F10, 0, kRightAlt), ScanKey(kScanAltF10)},
        // Ctrl wins over Alt, Alt over Shift, as in the terminal.
        KeyCase{"Ctrl+Alt+F10", Press(VK_F10, 0, kLeftCtrl | kLeftAlt), ScanKey(kScanCtrlF10)},
        KeyCase{"Shift+Alt+F10", Press(VK_F10, 0, kShift | kLeftAlt), ScanKey(kScanAltF10)}));

INSTANTIATE_TEST_SUITE_P(
    FunctionKeys, KeyFromEventTest,
    ::testing::Values(KeyCase{"F1", Press(VK_F1, 0), ScanKey(59)},
                      KeyCase{"F9", Press(VK_F9, 0), ScanKey(67)},
                      KeyCase{"Shift+F1", Press(VK_F1, 0, kShift), ScanKey(84)},
                      KeyCase{"Ctrl+F5", Press(VK_F5, 0, kLeftCtrl), ScanKey(98)},
                      KeyCase{"Alt+F9", Press(VK_F9, 0, kLeftAlt), ScanKey(112)},
                      KeyCase{"F11", Press(VK_F11, 0), ScanKey(133)},
                      KeyCase{"F12", Press(VK_F12, 0), ScanKey(134)},
                      KeyCase{"Shift+F11", Press(VK_F11, 0, kShift), ScanKey(135)},
                      KeyCase{"Shift+F12", Press(VK_F12, 0, kShift), ScanKey(136)},
                      KeyCase{"Ctrl+F11", Press(VK_F11, 0, kLeftCtrl), ScanKey(137)},
                      KeyCase{"Ctrl+F12", Press(VK_F12, 0, kLeftCtrl), ScanKey(138)},
                      KeyCase{"Alt+F11", Press(VK_F11, 0, kLeftAlt), ScanKey(139)},
                      KeyCase{"Alt+F12", Press(VK_F12, 0, kLeftAlt), ScanKey(140)}));

// Navigation keys come with ENHANCED_KEY from the arrow block, without it
// from the keypad; both are the same key.
INSTANTIATE_TEST_SUITE_P(
    NavigationKeys, KeyFromEventTest,
    ::testing::Values(KeyCase{"Up", Press(VK_UP, 0, ENHANCED_KEY), ScanKey(72)},
                      KeyCase{"keypad Up", Press(VK_UP, 0), ScanKey(72)},
                      KeyCase{"Home", Press(VK_HOME, 0), ScanKey(71)},
                      KeyCase{"PgUp", Press(VK_PRIOR, 0), ScanKey(73)},
                      KeyCase{"Left", Press(VK_LEFT, 0), ScanKey(75)},
                      KeyCase{"Right", Press(VK_RIGHT, 0), ScanKey(77)},
                      KeyCase{"End", Press(VK_END, 0), ScanKey(79)},
                      KeyCase{"Down", Press(VK_DOWN, 0), ScanKey(80)},
                      KeyCase{"PgDn", Press(VK_NEXT, 0), ScanKey(81)},
                      KeyCase{"Ins", Press(VK_INSERT, 0), ScanKey(82)},
                      KeyCase{"Del", Press(VK_DELETE, 0), ScanKey(83)},
                      KeyCase{"Shift+Up as Up", Press(VK_UP, 0, kShift), ScanKey(72)},
                      KeyCase{"Ctrl+Left", Press(VK_LEFT, 0, kLeftCtrl), ScanKey(115)},
                      KeyCase{"Ctrl+Right", Press(VK_RIGHT, 0, kLeftCtrl), ScanKey(116)},
                      KeyCase{"Ctrl+Home", Press(VK_HOME, 0, kLeftCtrl), ScanKey(119)},
                      KeyCase{"Ctrl+PgUp", Press(VK_PRIOR, 0, kLeftCtrl), ScanKey(132)},
                      KeyCase{"Ctrl+Up", Press(VK_UP, 0, kLeftCtrl), ScanKey(141)},
                      KeyCase{"Ctrl+Down", Press(VK_DOWN, 0, kLeftCtrl), ScanKey(145)},
                      KeyCase{"Alt+Up", Press(VK_UP, 0, kLeftAlt), ScanKey(152)},
                      KeyCase{"Alt+Del", Press(VK_DELETE, 0, kLeftAlt), ScanKey(163)},
                      KeyCase{"Shift+Tab", Press(VK_TAB, L'\t', kShift), ScanKey(15)}));

// Alt and a key: the key's place on the PC keyboard, whatever character the
// layout puts on it.
INSTANTIATE_TEST_SUITE_P(
    AltKeys, KeyFromEventTest,
    ::testing::Values(KeyCase{"Alt+Q", Press('Q', L'q', kLeftAlt), ScanKey(16)},
                      KeyCase{"Alt+P", Press('P', L'p', kLeftAlt), ScanKey(25)},
                      KeyCase{"Alt+A", Press('A', L'a', kLeftAlt), ScanKey(30)},
                      KeyCase{"Alt+L", Press('L', L'l', kLeftAlt), ScanKey(38)},
                      KeyCase{"Alt+Z", Press('Z', L'z', kLeftAlt), ScanKey(44)},
                      KeyCase{"Alt+M", Press('M', L'm', kRightAlt), ScanKey(50)},
                      KeyCase{"Alt+Shift+Y", Press('Y', L'Y', kLeftAlt | kShift), ScanKey(21)},
                      KeyCase{"Alt+1", Press('1', L'1', kLeftAlt), ScanKey(120)},
                      KeyCase{"Alt+0", Press('0', L'0', kLeftAlt), ScanKey(129)},
                      KeyCase{"Alt+-", Press(VK_OEM_MINUS, L'-', kLeftAlt), ScanKey(130)},
                      KeyCase{"Alt+=", Press(VK_OEM_PLUS, L'=', kLeftAlt), ScanKey(131)},
                      KeyCase{"Alt+Enter", Press(VK_RETURN, L'\r', kLeftAlt), ScanKey(28)},
                      KeyCase{"Alt+Backspace", Press(VK_BACK, 8, kLeftAlt), ScanKey(14)},
                      KeyCase{"Alt+Escape", Press(VK_ESCAPE, 27, kLeftAlt), ScanKey(1)},
                      KeyCase{"Alt+Tab", Press(VK_TAB, L'\t', kLeftAlt), ScanKey(165)}));

TEST(KeyFromEvent, FunctionKeysWithF10sCodesAreExactlyTheAbortKeys) {
  const DWORD states[] = {0, kShift, kLeftCtrl, kLeftAlt};
  for (WORD virtual_key = VK_F1; virtual_key <= VK_F12; ++virtual_key) {
    for (DWORD state : states) {
      const std::optional<Key> key = KeyFromEvent(Press(virtual_key, 0, state));
      ASSERT_TRUE(key.has_value());
      EXPECT_EQ(IsAbortKey(*key), virtual_key == VK_F10)
          << "F" << virtual_key - VK_F1 + 1 << " state " << state;
    }
  }
}

struct IgnoredCase {
  const char* name;
  KEY_EVENT_RECORD event;
};
void PrintTo(const IgnoredCase& c, std::ostream* out) { *out << c.name; }

class IgnoredEventTest : public ::testing::TestWithParam<IgnoredCase> {};

TEST_P(IgnoredEventTest, GivesNoKey) {
  const std::optional<Key> key = KeyFromEvent(GetParam().event);
  EXPECT_FALSE(key.has_value()) << GetParam().name << " gave " << Shown(key.value_or(""));
}

INSTANTIATE_TEST_SUITE_P(
    Events, IgnoredEventTest,
    ::testing::Values(IgnoredCase{"y released", Release(Press('Y', L'y'))},
                      IgnoredCase{"Enter released", Release(Press(VK_RETURN, L'\r'))},
                      IgnoredCase{"F10 released", Release(Press(VK_F10, 0))},
                      IgnoredCase{"Up released", Release(Press(VK_UP, 0))},
                      IgnoredCase{"Shift alone", Press(VK_SHIFT, 0, kShift)},
                      IgnoredCase{"Ctrl alone", Press(VK_CONTROL, 0, kLeftCtrl)},
                      IgnoredCase{"Alt alone", Press(VK_MENU, 0, kLeftAlt)},
                      IgnoredCase{"Caps Lock", Press(VK_CAPITAL, 0)},
                      IgnoredCase{"keypad 5 without Num Lock", Press(VK_CLEAR, 0)},
                      IgnoredCase{"e acute", Press('E', 0xe9)},
                      IgnoredCase{"euro sign", Press('E', 0x20ac, kRightAlt | kLeftCtrl)},
                      IgnoredCase{"Alt+comma, no PC code", Press(VK_OEM_COMMA, L',', kLeftAlt)}));

// A key held down repeats as key-downs with no key-up between them, or as
// one key-down with a repeat count: one press, however long it is held.
TEST(HeldKeys, AKeyDownIsAPressOnlyWhenItsKeyWasUp) {
  const KEY_EVENT_RECORD y = Press('Y', L'y');
  const KEY_EVENT_RECORD shift_y = Press('Y', L'Y', kShift);
  const KEY_EVENT_RECORD n = Press('N', L'n');
  const KEY_EVENT_RECORD shift = Press(VK_SHIFT, 0, kShift);
  struct HoldCase {
    const char* name;
    std::vector<KEY_EVENT_RECORD> events;
    std::vector<bool> presses;  // one per event
  };
  const HoldCase cases[] = {
      {"pressed, released, pressed", {y, Release(y), y}, {true, false, true}},
      {"held: repeats", {y, y, y, Release(y), y}, {true, false, false, false, true}},
      {"a repeat count", {Press('Y', L'y', 0, 3), Press('Y', L'y', 0, 2)}, {true, false}},
      {"a count of 0", {Press(VK_RETURN, L'\r', 0, 0), Press(VK_RETURN, L'\r')}, {true, false}},
      {"released first", {Release(n), n, n}, {false, true, false}},
      {"Shift held over Y",
       {shift, shift_y, shift_y, Release(shift_y), shift, shift_y},
       {true, true, false, false, false, true}},
      // Rolled over: each key has its own state.
      {"y, n, y released, n repeats, y",
       {y, n, Release(y), n, y},
       {true, true, false, false, true}},
      {"F10 held", {Press(VK_F10, 0), Press(VK_F10, 0)}, {true, false}},
  };
  for (const HoldCase& c : cases) {
    HeldKeys held;
    std::vector<bool> presses;
    for (const KEY_EVENT_RECORD& event : c.events) presses.push_back(held.Note(event));
    EXPECT_EQ(presses, c.presses) << c.name;
  }
}

// The key that closes a console of adq's own: any key pressed, with a
// character or without, the ones that make no key for the questionnaire
// too; not a release, not a modifier or lock key alone.
TEST(IsAnyKeyPress, AnyKeyDownButAModifierAlone) {
  struct PressCase {
    const char* name;
    KEY_EVENT_RECORD event;
    bool closes;
  };
  const PressCase cases[] = {
      {"x", Press('X', L'x'), true},
      {"Enter", Press(VK_RETURN, L'\r'), true},
      {"Escape", Press(VK_ESCAPE, 27), true},
      {"Space", Press(VK_SPACE, L' '), true},
      {"F10", Press(VK_F10, 0), true},
      {"Up", Press(VK_UP, 0), true},
      {"Ctrl+C", Press('C', 3, kLeftCtrl), true},
      {"e acute", Press('E', 0xe9), true},
      {"keypad 5 without Num Lock", Press(VK_CLEAR, 0), true},
      {"x released", Release(Press('X', L'x')), false},
      {"F10 released", Release(Press(VK_F10, 0)), false},
      {"Shift alone", Press(VK_SHIFT, 0, kShift), false},
      {"left Shift alone", Press(VK_LSHIFT, 0, kShift), false},
      {"Ctrl alone", Press(VK_CONTROL, 0, kLeftCtrl), false},
      {"right Ctrl alone", Press(VK_RCONTROL, 0, kRightCtrl), false},
      {"Alt alone", Press(VK_MENU, 0, kLeftAlt), false},
      {"right Alt alone", Press(VK_RMENU, 0, kRightAlt), false},
      {"Windows key", Press(VK_LWIN, 0), false},
      {"Caps Lock", Press(VK_CAPITAL, 0), false},
      {"Num Lock", Press(VK_NUMLOCK, 0), false},
      {"Scroll Lock", Press(VK_SCROLL, 0), false},
  };
  for (const PressCase& c : cases) EXPECT_EQ(IsAnyKeyPress(c.event), c.closes) << c.name;
}

}  // namespace
}  // namespace adq
