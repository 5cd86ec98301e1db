// Where keys sit on the PC keyboard, for the scan codes of Alt combinations;
// shared by every console that turns its own key reports into PC keys.
#pragma once

#include <string_view>

namespace adq {

// Alt and a letter (either case), a digit, '-' or '=': the PC's code for the
// key's place, row by row; 0 for any other character.
constexpr unsigned char AltScanCode(char key) {
  struct KeyRow {
    std::string_view keys;
    unsigned char first_code;
  };
  constexpr KeyRow kRows[] = {
      {"QWERTYUIOP", 16}, {"ASDFGHJKL", 30}, {"ZXCVBNM", 44}, {"1234567890-=", 120},
  };
  const char upper = key >= 'a' && key <= 'z' ? static_cast<char>(key - 'a' + 'A') : key;
  for (const KeyRow& row : kRows) {
    const std::size_t at = row.keys.find(upper);
    if (at != std::string_view::npos) return static_cast<unsigned char>(row.first_code + at);
  }
  return 0;
}

static_assert(AltScanCode('y') == 21 && AltScanCode('N') == 49 && AltScanCode('=') == 131);

}  // namespace adq
