// The fuzzer's bytes read as choices, one byte a choice; zeros past the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace adq::fuzz {

struct FuzzInput {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;

  bool More() const { return at < size; }
  std::uint8_t Next() { return at < size ? data[at++] : 0; }
  int Range(int first, int last) { return first + Next() % (last - first + 1); }
  char Byte(int first, int last) { return static_cast<char>(Range(first, last)); }
  char Pick(std::string_view from) { return from[Next() % from.size()]; }
};

}  // namespace adq::fuzz
