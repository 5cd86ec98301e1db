#include "console/terminal/ansi_colors.h"

namespace adq {
namespace {

// The PC numbers blue as 1 and red as 4; ANSI the other way round (and cyan
// and brown likewise): black red green yellow blue magenta cyan white.
constexpr std::array<int, 8> kAnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr int Sgr(int pc_color, int normal_base, int bright_base) {
  const int color = pc_color & 15;
  return (color < 8 ? normal_base : bright_base) + kAnsiOfPc[static_cast<unsigned>(color & 7)];
}

constexpr void PutNumber(SgrBytes& sequence, int n) {
  if (n >= 10) PutNumber(sequence, n / 10);
  sequence.Put(static_cast<char>('0' + n % 10));
}

// Choice 0: left out; 1-16: PC colour 0-15.
constexpr std::array<SgrBytes, 17 * 17> MakeSgrChanges() {
  std::array<SgrBytes, 17 * 17> table{};
  for (int foreground = 0; foreground < 17; ++foreground) {
    for (int background = 0; background < 17; ++background) {
      if (foreground == 0 && background == 0) continue;
      SgrBytes& sequence = table[static_cast<std::size_t>(17 * foreground + background)];
      sequence.Put('\x1b');
      sequence.Put('[');
      if (foreground != 0) PutNumber(sequence, Sgr(foreground - 1, 30, 90));
      if (foreground != 0 && background != 0) sequence.Put(';');
      if (background != 0) PutNumber(sequence, Sgr(background - 1, 40, 100));
      sequence.Put('m');
    }
  }
  return table;
}

}  // namespace

constinit const std::array<SgrBytes, 17 * 17> kSgrChanges = MakeSgrChanges();

}  // namespace adq
