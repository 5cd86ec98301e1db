// Characters as the terminal is sent them: UTF-8, each in a fixed array that
// one move copies.
#pragma once

#include <array>

#include "console/cp437.h"
#include "console/terminal/padded_bytes.h"

namespace adq {

// Any code point's UTF-8 fits in 4 bytes.
using Utf8Bytes = PaddedBytes<4>;

constexpr Utf8Bytes EncodeUtf8(char32_t c) {
  Utf8Bytes utf8;
  const auto put = [&utf8](char32_t byte) { utf8.Put(static_cast<char>(byte)); };
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    put(0xC0 | (c >> 6));
    put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    put(0xE0 | (c >> 12));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  } else {
    put(0xF0 | (c >> 18));
    put(0x80 | ((c >> 12) & 0x3F));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  }
  return utf8;
}

// The UTF-8 of all 256 characters of code page 437, made at build time: the
// renderer sends one for every cell.
inline constexpr std::array<Utf8Bytes, 256> kCp437Utf8 = [] {
  std::array<Utf8Bytes, 256> table{};
  for (std::size_t c = 0; c < table.size(); ++c) table[c] = EncodeUtf8(kCp437Unicode[c]);
  return table;
}();

}  // namespace adq
