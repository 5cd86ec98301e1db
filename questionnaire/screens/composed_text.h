// The texts the screens compose rather than hold: runs of one character, a
// character from its code, a number; as code page 437 bytes.
#pragma once

#include <cstddef>
#include <string>

namespace adq {

inline std::string Repeated(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }
inline std::string Blanks(int n) { return Repeated(' ', n); }
inline std::string CharacterFromCode(unsigned char code) {
  return std::string(1, static_cast<char>(code));
}
// " 12": one blank and the decimal digits. Written out here rather than with
// std::to_string, whose tables and string growth cost the 32 KB ADQ.COM
// more than a kilobyte.
inline std::string NumberText(int n) {
  char text[12];  // a blank, a sign and the ten digits of any int
  char* const end = text + sizeof text;
  char* first = end;
  unsigned magnitude = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
  do {
    *--first = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (n < 0) *--first = '-';
  *--first = ' ';
  return std::string(first, static_cast<std::size_t>(end - first));
}

}  // namespace adq
