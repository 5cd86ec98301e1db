/*
 * Compares two captured states piece by piece and gathers the differences as text for a failure
 * message. Screens are compared cell by cell once their sizes agree, terminal settings field by
 * field. Neither function changes what it is given.
 */
#include "testing/terminal_checks.h"

#include <sstream>
#include <utility>

namespace adq::pty {

std::string SnapshotDifferences(const ScreenSnapshot& a, const ScreenSnapshot& b, int most) {
  std::ostringstream out;
  // Must come before the loops, which take their bounds from `a` alone and would index `b` outside
  // its cells if it were smaller.
  if (a.rows != b.rows || a.columns != b.columns) {
    out << "size " << a.rows << "x" << a.columns << " vs " << b.rows << "x" << b.columns;
    return out.str();
  }
  int differing = 0;
  for (int row = 1; row <= a.rows; ++row) {
    for (int column = 1; column <= a.columns; ++column) {
      if (a.At(row, column) == b.At(row, column)) continue;
      // Counting goes on past the limit, so the closing line gives the total: with `most` 10 and
      // 12 differing cells, ten lines, then 12 in all.
      if (differing++ < most) {
        out << "row " << row << ", column " << column << ": " << a.At(row, column) << " vs "
            << b.At(row, column) << "\n";
      }
    }
  }
  if (differing > most) out << "... " << differing << " cells differ in all\n";
  return out.str();
}

std::string TermiosDifferences(const termios& a, const termios& b) {
  std::ostringstream out;
  out << std::hex;
  // Pointers to members let one loop read the same field from both structures.
  const std::pair<const char*, tcflag_t termios::*> flags[] = {
      {"c_iflag", &termios::c_iflag},
      {"c_oflag", &termios::c_oflag},
      {"c_cflag", &termios::c_cflag},
      {"c_lflag", &termios::c_lflag},
  };
  for (const auto& [name, field] : flags) {
    if (a.*field != b.*field) out << name << " 0x" << a.*field << " vs 0x" << b.*field << "\n";
  }
  if (a.c_line != b.c_line) out << "c_line " << +a.c_line << " vs " << +b.c_line << "\n";
  for (int i = 0; i < NCCS; ++i) {
    if (a.c_cc[i] == b.c_cc[i]) continue;
    // The index is decimal, and hex is restored for the values. The unary plus promotes the byte
    // to int, which would otherwise print as a character.
    out << "c_cc[" << std::dec << i << std::hex << "] 0x" << +a.c_cc[i] << " vs 0x" << +b.c_cc[i]
        << "\n";
  }
  if (cfgetispeed(&a) != cfgetispeed(&b)) out << "input speed differs\n";
  if (cfgetospeed(&a) != cfgetospeed(&b)) out << "output speed differs\n";
  return out.str();
}

}  // namespace adq::pty
