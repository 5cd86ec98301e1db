// A short byte sequence in an array of fixed size, as the tables of colour
// changes and UTF-8 hold them: a copy can take the whole array, a constant
// size the compiler does in a move or two, and keep `size` bytes of it.
#pragma once

#include <cstddef>

namespace adq {

template <std::size_t N>
struct PaddedBytes {
  char bytes[N]{};
  unsigned char size = 0;

  // Writing past `bytes` is no constant expression: a table entry too long
  // for it fails the build.
  constexpr void Put(char c) { bytes[size++] = c; }
};

}  // namespace adq
