// Which keys a screen's own prompts offer ("[Y]es", "[N]o", "[Enter]",
// "[F10]"), read from its cells: the page's touch keys follow them, so each
// key is named for what it does on the screen in view.
#pragma once

#include <cstdint>

#include "console/page.h"

namespace adq {

enum PromptedKey : std::uint8_t {
  kPromptedYes = 1,
  kPromptedNo = 2,
  kPromptedEnter = 4,
  kPromptedF10 = 8,
};

// The PromptedKey bits of the prompts shown anywhere on `page`.
std::uint8_t PromptedKeys(const Page& page);

// The page's three touch keys for a screen's PromptedKey bits: Yes, the
// middle key (No where the screen asks Yes or No, Continue where Enter moves
// on) and End now, each enabled where the screen prompts for its key.
struct TouchKeys {
  bool yes = false;
  // The middle key's KeyboardEvent.key, "n" (No) or "Enter" (Continue);
  // null on a screen that prompts for neither, which keeps the last names.
  const char* middle = nullptr;
  bool middle_enabled = false;
  bool end = false;
};
TouchKeys TouchKeysFor(std::uint8_t prompted);

}  // namespace adq
