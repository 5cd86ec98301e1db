// A browser's keydown, as its KeyboardEvent.key and modifiers, as a key in
// PollKey's form: the keys a PC keyboard would give for the same press.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "console/console.h"

namespace adq {

// `modifiers` are PcModifiers bits. None for a modifier alone, a dead key, a
// character outside ASCII or a combination without a PC code.
std::optional<Key> KeyFromBrowser(std::string_view name, std::uint8_t modifiers);

}  // namespace adq
