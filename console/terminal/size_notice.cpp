#include "console/terminal/size_notice.h"

#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/terminal/control_sequences.h"

namespace adq {
namespace {

// Lines of at most `width` characters, broken at blanks where a word fits,
// else within the word.
std::vector<std::string> Wrap(std::string_view text, int width) {
  const auto limit = static_cast<std::size_t>(width < 1 ? 1 : width);
  std::vector<std::string> lines;
  while (!text.empty()) {
    if (text.size() <= limit) {
      lines.emplace_back(text);
      break;
    }
    std::size_t cut = text.rfind(' ', limit);
    const bool at_blank = cut != std::string_view::npos && cut > 0;
    if (!at_blank) cut = limit;
    lines.emplace_back(text.substr(0, cut));
    text.remove_prefix(at_blank ? cut + 1 : cut);
  }
  return lines;
}

}  // namespace

bool PageFits(int columns, int rows) {
  const bool known = columns > 0 && rows > 0;
  return !known || (columns >= kScreenColumns && rows >= kScreenRows);
}

SizeNotice MakeSizeNotice(int columns, int rows) {
  const std::string paragraphs[] = {
      "adq needs a terminal of at least " + std::to_string(kScreenColumns) + "x" + std::to_string(kScreenRows) +
          "; this one is " + std::to_string(columns) + "x" + std::to_string(rows) + ".",
      "Make the window larger, or press F10 to end.",
  };
  // One column spare, so that no line ends in the last column.
  const int width = columns > 1 ? columns - 1 : 1;
  SizeNotice notice{kClearTerminal, 1};
  for (const std::string& paragraph : paragraphs) {
    for (const std::string& line : Wrap(paragraph, width)) {
      if (notice.next_row > rows) return notice;
      notice.bytes += CursorPosition(notice.next_row) + line;
      ++notice.next_row;
    }
  }
  return notice;
}

}  // namespace adq
