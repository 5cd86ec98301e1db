// A key as int 16h reports it, in PollKey's form.
#pragma once

#include <cstdint>

#include "console/console.h"

namespace adq {

// AL the character, AH the scan code. A key without a character has AL 0,
// or E0h for a grey key of an enhanced keyboard; E0h with no scan code is
// character 224, typed as Alt and digits.
inline Key KeyFromBios(std::uint16_t code) {
  const auto character = static_cast<unsigned char>(code & 0xff);
  const auto scan_code = static_cast<unsigned char>(code >> 8);
  const bool no_character = character == 0 || (character == 0xe0 && scan_code != 0);
  return no_character ? ScanKey(scan_code) : Key(1, static_cast<char>(character));
}

}  // namespace adq
