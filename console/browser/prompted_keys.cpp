/*
 * Scans the page's cells for bracketed prompts, gathers them as bits, and turns such bits into the
 * state of three touch keys.
 */
#include "console/browser/prompted_keys.h"

#include <string>
#include <string_view>

namespace adq {
namespace {

struct Prompt {
  std::string_view text;
  PromptedKey key;
};
constexpr Prompt kPrompts[] = {{"[Y]", kPromptedYes},
                               {"[N]", kPromptedNo},
                               {"[Enter]", kPromptedEnter},
                               {"[F10]", kPromptedF10}};

}  // namespace

std::uint8_t PromptedKeys(const Page& page) {
  std::uint8_t keys = 0;
  std::string row;
  for (int r = 1; r <= kScreenRows; ++r) {
    row.clear();
    // Each row is searched by itself, so a prompt split across two rows sets no bit.
    for (int column = 1; column <= kScreenColumns; ++column)
      row += static_cast<char>(page.At(r, column).character);
    for (const Prompt& prompt : kPrompts) {
      if (row.find(prompt.text) != std::string::npos) keys |= prompt.key;
    }
  }
  return keys;
}

TouchKeys TouchKeysFor(std::uint8_t prompted) {
  // N and Enter both answer No on a criterion, so one key serves for both.
  const bool answering = (prompted & kPromptedYes) != 0;
  TouchKeys keys;
  keys.yes = answering;
  // Yes takes precedence over Enter: bits 1 and 4 give 5, so the middle key is "n" but disabled,
  // since bit 2 is not set.
  if (answering) {
    keys.middle = "n";
    keys.middle_enabled = (prompted & kPromptedNo) != 0;
  } else if (prompted & kPromptedEnter) {
    keys.middle = "Enter";
    keys.middle_enabled = true;
  }
  keys.end = (prompted & kPromptedF10) != 0;
  return keys;
}

}  // namespace adq
