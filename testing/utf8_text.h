// Text as the tests read and print it: code page 437 characters and code
// points as UTF-8, through the terminal's own encoder.
#pragma once

#include <string>

#include "console/terminal/utf8.h"
#include "testing/kept_bytes.h"

namespace adq {

inline void AppendUtf8(std::string& out, char32_t c) { out += KeptBytes(EncodeUtf8(c)); }
inline std::string Cp437ToUtf8(unsigned char c) {
  return std::string(KeptBytes(EncodeUtf8(Cp437ToUnicode(c))));
}

}  // namespace adq
