// The Windows console's key events as keys in PollKey's form, the same keys
// the terminal console gives for the same presses.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX  // std::min and std::max, not windows.h's macros
#endif
#include <windows.h>

#include <optional>
#include <vector>

#include "console/console.h"

namespace adq {

// The key one press of `event` makes; none for a release, a modifier alone,
// a non-ASCII character or a combination without a PC code.
std::optional<Key> KeyFromEvent(const KEY_EVENT_RECORD& event);

// Appends the key of `event` as many times as it repeats.
void AppendKeys(const KEY_EVENT_RECORD& event, std::vector<Key>& keys);

// Whether `event` is a key pressed, as "press any key" means it: any key
// down, with or without a character, but Shift, Ctrl, Alt, the Windows keys
// and the lock keys alone.
bool IsAnyKeyPress(const KEY_EVENT_RECORD& event);

}  // namespace adq
