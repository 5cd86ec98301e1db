// A browser's KeyboardEvent.key and modifiers as keys: the same keys the
// terminal and Windows consoles give for the same presses.
#include "console/browser/browser_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "console/pc_keyboard.h"

namespace adq {
namespace {

std::string Shown(const std::optional<Key>& key) {
  if (!key) return "none";
  std::string out;
  for (char c : *key)
    out += (out.empty() ? "" : ",") + std::to_string(static_cast<unsigned char>(c));
  return "{" + out + "}";
}

struct KeyCase {
  const char* name;
  std::uint8_t modifiers;
  std::optional<Key> expected;
};

TEST(KeyFromBrowserTest, GivesThePcKeys) {
  const KeyCase cases[] = {
      // The answers.
      {"y", kPcNone, "y"},
      {"Y", kPcShift, "Y"},
      {"n", kPcNone, "n"},
      {"N", kPcShift, "N"},
      {"Enter", kPcNone, "\r"},
      {"Enter", kPcCtrl, "\r"},
      // F10 in every form that ends the program.
      {"F10", kPcNone, ScanKey(kScanF10)},
      {"F10", kPcShift, ScanKey(kScanShiftF10)},
      {"F10", kPcCtrl, ScanKey(kScanCtrlF10)},
      {"F10", kPcAlt, ScanKey(kScanAltF10)},
      {"F10", kPcCtrl | kPcShift, ScanKey(kScanCtrlF10)},
      // Other keys, as the PC gives them.
      {"F1", kPcNone, ScanKey(59)},
      {"F12", kPcAlt, ScanKey(140)},
      {"ArrowUp", kPcNone, ScanKey(72)},
      {"PageDown", kPcCtrl, ScanKey(118)},
      {"Delete", kPcNone, ScanKey(83)},
      {"Tab", kPcNone, "\t"},
      {"Tab", kPcShift, ScanKey(15)},
      {"Escape", kPcNone, "\x1b"},
      {"Backspace", kPcNone, "\b"},
      {" ", kPcNone, " "},
      {"7", kPcNone, "7"},
      // Ctrl+C is a key, character 3, and ends nothing.
      {"c", kPcCtrl, "\x03"},
      {"C", kPcCtrl | kPcShift, "\x03"},
      {"y", kPcCtrl, "\x19"},
      {"y", kPcAlt, ScanKey(21)},
      {"=", kPcAlt, ScanKey(131)},
      {"Enter", kPcAlt, ScanKey(28)},
      {"Tab", kPcAlt, ScanKey(165)},
      {"Escape", kPcAlt, ScanKey(1)},
      {"Backspace", kPcAlt, ScanKey(14)},
      // AltGr, reported as Ctrl and Alt, makes characters.
      {"@", kPcCtrl | kPcAlt, "@"},
      {"Enter", kPcShift, "\r"},
      // No key at all.
      {"Shift", kPcShift, std::nullopt},
      {"Control", kPcCtrl, std::nullopt},
      {"Dead", kPcNone, std::nullopt},
      {"Unidentified", kPcNone, std::nullopt},
      {"é", kPcNone, std::nullopt},
      {"1", kPcCtrl, std::nullopt},
      {";", kPcAlt, std::nullopt},
      {"", kPcNone, std::nullopt},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(Shown(KeyFromBrowser(c.name, c.modifiers)), Shown(c.expected))
        << c.name << " with modifiers " << int{c.modifiers};
  }
}

}  // namespace
}  // namespace adq
