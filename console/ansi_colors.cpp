#include "console/ansi_colors.h"

#include <array>

namespace adq {
namespace {

// The PC numbers blue as 1 and red as 4; ANSI the other way round (and cyan
// and brown likewise): black red green yellow blue magenta cyan white.
constexpr std::array<int, 8> kAnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

int Sgr(int pc_color, int normal_base, int bright_base) {
  const int color = pc_color & 15;
  return (color < 8 ? normal_base : bright_base) + kAnsiOfPc[static_cast<unsigned>(color & 7)];
}

}  // namespace

int SgrForeground(int pc_color) { return Sgr(pc_color, 30, 90); }
int SgrBackground(int pc_color) { return Sgr(pc_color, 40, 100); }

}  // namespace adq
