// Code page 437, the PC's character set, as Unicode.
#pragma once

#include <string>

namespace adq {

char32_t Cp437ToUnicode(unsigned char c);
void AppendUtf8(std::string& out, char32_t c);
std::string Cp437ToUtf8(unsigned char c);

}  // namespace adq
