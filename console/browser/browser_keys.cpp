#include "console/browser/browser_keys.h"

#include <algorithm>
#include <iterator>

#include "console/pc_keyboard.h"

namespace adq {
namespace {

// KeyboardEvent.key of the keys without a character.
struct NamedKey {
  std::string_view name;
  PcKey key;
};
constexpr NamedKey kNamedKeys[] = {
    {"F1", PcKey::kF1},
    {"F2", PcKey::kF2},
    {"F3", PcKey::kF3},
    {"F4", PcKey::kF4},
    {"F5", PcKey::kF5},
    {"F6", PcKey::kF6},
    {"F7", PcKey::kF7},
    {"F8", PcKey::kF8},
    {"F9", PcKey::kF9},
    {"F10", PcKey::kF10},
    {"F11", PcKey::kF11},
    {"F12", PcKey::kF12},
    {"Home", PcKey::kHome},
    {"ArrowUp", PcKey::kUp},
    {"PageUp", PcKey::kPgUp},
    {"ArrowLeft", PcKey::kLeft},
    {"ArrowRight", PcKey::kRight},
    {"End", PcKey::kEnd},
    {"ArrowDown", PcKey::kDown},
    {"PageDown", PcKey::kPgDn},
    {"Insert", PcKey::kIns},
    {"Delete", PcKey::kDel},
};

// Named keys that make a character of their own.
struct CharacterKey {
  std::string_view name;
  char character;
};
constexpr CharacterKey kCharacterKeys[] = {
    {"Enter", kEnterKey},
    {"Tab", '\t'},
    {"Backspace", '\b'},
    {"Escape", '\x1b'},
};

}  // namespace

std::optional<Key> KeyFromBrowser(std::string_view name, std::uint8_t modifiers) {
  const auto* named = std::find_if(std::begin(kNamedKeys), std::end(kNamedKeys),
                                   [&](const NamedKey& key) { return key.name == name; });
  if (named != std::end(kNamedKeys)) return ScanKey(PcScanCode(named->key, modifiers));

  const auto* named_character =
      std::find_if(std::begin(kCharacterKeys), std::end(kCharacterKeys),
                   [&](const CharacterKey& key) { return key.name == name; });
  const bool control = named_character != std::end(kCharacterKeys);
  // Any other name longer than one byte is a modifier, a dead key, a key
  // without a PC code or a character outside ASCII.
  if (!control && (name.size() != 1 || static_cast<unsigned char>(name[0]) > 0x7e))
    return std::nullopt;
  const char c = control ? named_character->character : name[0];

  // Alt+Enter is no Enter.
  const int shared = SharedRuleScanCode(c, modifiers);
  if (shared == 0) return std::nullopt;
  if (shared != kNoSharedRule) return ScanKey(static_cast<unsigned char>(shared));
  if ((modifiers & kPcCtrl) && !(modifiers & kPcAlt) && !control) {
    // Ctrl with a letter is its control character: Ctrl+C is 3, a key.
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    if (upper >= '@' && upper <= '_') return Key(1, static_cast<char>(upper - '@'));
    return std::nullopt;
  }
  // Enter is 13 with Ctrl or Shift too.
  return Key(1, c);
}

}  // namespace adq
