// Code page 437, the PC's character set, as Unicode.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "console/padded_bytes.h"

namespace adq {

char32_t Cp437ToUnicode(unsigned char c);
void AppendUtf8(std::string& out, char32_t c);
std::string Cp437ToUtf8(unsigned char c);

// Every character of the code page lies below U+10000: 3 bytes at most, held
// in 4, which one move copies.
using Cp437Utf8Bytes = PaddedBytes<4>;
// The UTF-8 of all 256 characters, made at build time: the renderer sends
// one for every cell.
extern const std::array<Cp437Utf8Bytes, 256> kCp437Utf8;
inline std::string_view Cp437Utf8(unsigned char c) { return kCp437Utf8[c].View(); }

}  // namespace adq
