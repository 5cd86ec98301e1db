// The Windows console's key events as keys in PollKey's form, the same keys
// the terminal console gives for the same presses.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX  // std::min and std::max, not windows.h's macros
#endif
#include <windows.h>

#include <bitset>
#include <optional>

#include "console/console.h"

namespace adq {

// The key one press of `event` makes; none for a release, a modifier alone,
// a non-ASCII character or a combination without a PC code.
std::optional<Key> KeyFromEvent(const KEY_EVENT_RECORD& event);

// Which keys are down, as the console's key events tell. A key held down
// past the keyboard's repeat delay sends key-downs again and again (or one
// with a repeat count) with no key-up between: those are no press, so that
// one press is one answer however long the key is held, and a key still
// held from the last answer does not close the window that shows the
// result. A key already held when adq starts counts once.
class HeldKeys {
 public:
  // Notes the key of `event` down or up; true when it goes down from up.
  bool Note(const KEY_EVENT_RECORD& event);

 private:
  std::bitset<256> down_;  // by virtual-key code
};

// Whether `event` is a key pressed, as "press any key" means it: any key
// down, with or without a character, but Shift, Ctrl, Alt, the Windows keys
// and the lock keys alone.
bool IsAnyKeyPress(const KEY_EVENT_RECORD& event);

}  // namespace adq
