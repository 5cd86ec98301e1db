// What a terminal too small for the page shows instead of it.
#pragma once

#include <string>

#include "console/size_notice_lines.h"

namespace adq {

struct SizeNotice {
  std::string bytes;  // clears the terminal, then the notice in default colours
  int next_row;       // the first row below the notice
};

// The notice for a terminal of `columns` x `rows`, its lines broken at
// blanks to stay narrower than the terminal and cut to the rows it has.
SizeNotice MakeSizeNotice(int columns, int rows);

}  // namespace adq
