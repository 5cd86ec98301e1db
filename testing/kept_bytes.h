// The bytes a table entry of the terminal console keeps, as text for the
// tests to read: the product only ever copies an entry whole.
#pragma once

#include <cstddef>
#include <string_view>

#include "console/terminal/padded_bytes.h"

namespace adq {

template <std::size_t N>
constexpr std::string_view KeptBytes(const PaddedBytes<N>& entry) {
  return {entry.bytes, entry.size};
}

}  // namespace adq
