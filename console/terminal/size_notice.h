// What a terminal too small for the page shows instead of it.
#pragma once

#include <string>

namespace adq {

struct SizeNotice {
  std::string bytes;  // clears the terminal, then the notice in default colours
  int next_row;       // the first row below the notice
};

// Whether the page fits: 80x25 or more. A size of 0 (not known) fits.
bool PageFits(int columns, int rows);

// The notice for a terminal of `columns` x `rows`, its lines broken at
// blanks to stay narrower than the terminal and cut to the rows it has.
SizeNotice MakeSizeNotice(int columns, int rows);

}  // namespace adq
