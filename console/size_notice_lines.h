// What a console too small for the page shows instead of it: the same words
// on every platform that can be made smaller than 80x25, as lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace adq {

// Whether the page fits: 80x25 or more. A size of 0 (not known) fits.
bool PageFits(int columns, int rows);

// The notice for a console of `columns` x `rows`, named as the user knows it
// (a "terminal", a "console window"): its lines broken at blanks to stay
// narrower than the console, and cut to the rows it has.
std::vector<std::string> SizeNoticeLines(std::string_view console_name, int columns, int rows);

}  // namespace adq
