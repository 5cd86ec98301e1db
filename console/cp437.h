// Code page 437, the PC's character set, as Unicode.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "console/padded_bytes.h"

namespace adq {

// Its double-line box characters: ╔ ╗ ╚ ╝ ═ ║, the frame round the page.
inline constexpr unsigned char kBoxTopLeft = 201;
inline constexpr unsigned char kBoxTopRight = 187;
inline constexpr unsigned char kBoxBottomLeft = 200;
inline constexpr unsigned char kBoxBottomRight = 188;
inline constexpr unsigned char kBoxHorizontal = 205;
inline constexpr unsigned char kBoxVertical = 186;

char32_t Cp437ToUnicode(unsigned char c);
std::string Cp437ToUtf8(unsigned char c);

// Any code point's UTF-8 fits in 4 bytes, which one move copies.
using Utf8Bytes = PaddedBytes<4>;
using Cp437Utf8Bytes = Utf8Bytes;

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

inline void AppendUtf8(std::string& out, char32_t c) { out += EncodeUtf8(c).View(); }

// The UTF-8 of all 256 characters, made at build time: the renderer sends
// one for every cell.
extern const std::array<Cp437Utf8Bytes, 256> kCp437Utf8;

}  // namespace adq
