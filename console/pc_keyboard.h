// The PC keyboard's codes for keys without a character, and where keys sit
// on it for the codes of Alt combinations: one table for every console that
// turns its own key reports into PC keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "console/console.h"

namespace adq {

// The keys without a character that a PC keyboard reports by scan code.
enum class PcKey : std::uint8_t {
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kHome,
  kUp,
  kPgUp,
  kLeft,
  kRight,
  kEnd,
  kDown,
  kPgDn,
  kIns,
  kDel,
  kBackTab,
};

// Modifier bits, as xterm numbers them (its modifier parameter minus one).
enum PcModifiers : std::uint8_t { kPcNone = 0, kPcShift = 1, kPcAlt = 2, kPcCtrl = 4 };

// The PC's scan codes of each key, alone and with one modifier; 0 where the
// PC has no code for the combination.
struct PcScanCodes {
  unsigned char plain, shift, ctrl, alt;
};
inline constexpr PcScanCodes kPcScanCodes[] = {
    {59, 84, 94, 104},                                     // F1
    {60, 85, 95, 105},                                     // F2
    {61, 86, 96, 106},                                     // F3
    {62, 87, 97, 107},                                     // F4
    {63, 88, 98, 108},                                     // F5
    {64, 89, 99, 109},                                     // F6
    {65, 90, 100, 110},                                    // F7
    {66, 91, 101, 111},                                    // F8
    {67, 92, 102, 112},                                    // F9
    {kScanF10, kScanShiftF10, kScanCtrlF10, kScanAltF10},  // F10, the abort keys (console.h)
    {133, 135, 137, 139},                                  // F11
    {134, 136, 138, 140},                                  // F12
    {71, 0, 119, 151},                                     // Home
    {72, 0, 141, 152},                                     // Up
    {73, 0, 132, 153},                                     // PgUp
    {75, 0, 115, 155},                                     // Left
    {77, 0, 116, 157},                                     // Right
    {79, 0, 117, 159},                                     // End
    {80, 0, 145, 160},                                     // Down
    {81, 0, 118, 161},                                     // PgDn
    {82, 0, 146, 162},                                     // Ins
    {83, 0, 147, 163},                                     // Del
    {15, 0, 0, 0},                                         // Shift+Tab
};
static_assert(std::size(kPcScanCodes) == static_cast<std::size_t>(PcKey::kBackTab) + 1);

// Ctrl wins over Alt, Alt over Shift; a combination without a code of its
// own counts as the key alone.
constexpr unsigned char PcScanCode(PcKey key, std::uint8_t modifiers) {
  const PcScanCodes& codes = kPcScanCodes[static_cast<std::size_t>(key)];
  if ((modifiers & kPcCtrl) && codes.ctrl) return codes.ctrl;
  if ((modifiers & kPcAlt) && codes.alt) return codes.alt;
  if ((modifiers & kPcShift) && codes.shift) return codes.shift;
  return codes.plain;
}

static_assert(PcScanCode(PcKey::kF10, kPcNone) == kScanF10 &&
              PcScanCode(PcKey::kF10, kPcShift) == kScanShiftF10 &&
              PcScanCode(PcKey::kF10, kPcCtrl | kPcShift) == kScanCtrlF10 &&
              PcScanCode(PcKey::kF10, kPcAlt) == kScanAltF10);

// Alt and a letter (either case), a digit, '-' or '=': the PC's code for the
// key's place, row by row. Alt and Escape, Backspace (either byte terminals
// send for it), Tab or Enter: the codes of those keys. 0 for any other
// character.
constexpr unsigned char AltScanCode(char key) {
  struct KeyRow {
    std::string_view keys;
    unsigned char first_code;
  };
  constexpr KeyRow kRows[] = {
      {"QWERTYUIOP", 16},
      {"ASDFGHJKL", 30},
      {"ZXCVBNM", 44},
      {"1234567890-=", 120},
  };
  struct ControlKey {
    char key;
    unsigned char code;
  };
  constexpr ControlKey kControlKeys[] = {
      {'\x1b', 1}, {'\b', 14}, {'\x7f', 14}, {'\t', 165}, {'\r', 28}};
  const char upper = key >= 'a' && key <= 'z' ? static_cast<char>(key - 'a' + 'A') : key;
  for (const KeyRow& row : kRows) {
    const std::size_t at = row.keys.find(upper);
    if (at != std::string_view::npos) return static_cast<unsigned char>(row.first_code + at);
  }
  for (const ControlKey& control : kControlKeys) {
    if (control.key == key) return control.code;
  }
  return 0;
}

static_assert(AltScanCode('y') == 21 && AltScanCode('N') == 49 && AltScanCode('=') == 131 &&
              AltScanCode('\t') == 165 && AltScanCode('\0') == 0 && AltScanCode(',') == 0);

// The rules of Alt and of Shift+Tab that every keyboard shares, for a key
// that makes `character` (0 when it makes none): Alt without Ctrl (both
// together are AltGr, which makes printable characters), or Alt with the key
// of a control character (Alt+Tab is Alt+Tab with Ctrl too), gives the PC's
// code for the key's place, or nothing where it has none (0); Shift+Tab, with
// Ctrl or not, is the back tab. kNoSharedRule where neither applies and the
// console goes on to the character.
inline constexpr int kNoSharedRule = -1;

constexpr int SharedRuleScanCode(char character, std::uint8_t modifiers) {
  const bool control = character != '\0' && static_cast<unsigned char>(character) < 0x20;
  if ((modifiers & kPcAlt) && (!(modifiers & kPcCtrl) || control)) return AltScanCode(character);
  if (character == '\t' && (modifiers & kPcShift)) return PcScanCode(PcKey::kBackTab, kPcNone);
  return kNoSharedRule;
}

static_assert(SharedRuleScanCode('y', kPcAlt) == 21 &&
              SharedRuleScanCode('y', kPcAlt | kPcCtrl) == kNoSharedRule &&
              SharedRuleScanCode('\t', kPcAlt | kPcCtrl) == 165 &&
              SharedRuleScanCode('\t', kPcShift) == 15 && SharedRuleScanCode(',', kPcAlt) == 0 &&
              SharedRuleScanCode('y', kPcShift) == kNoSharedRule);

}  // namespace adq
