#include "console/size_notice_lines.h"

#include "console/console.h"

namespace adq {
namespace {

// Lines of at most `width` characters, broken at blanks where a word fits,
// else within the word.
void Wrap(std::string_view text, int width, std::vector<std::string>& lines) {
  const auto limit = static_cast<std::size_t>(width < 1 ? 1 : width);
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
}

}  // namespace

bool PageFits(int columns, int rows) {
  const bool known = columns > 0 && rows > 0;
  return !known || (columns >= kScreenColumns && rows >= kScreenRows);
}

std::vector<std::string> SizeNoticeLines(std::string_view console_name, int columns, int rows) {
  const std::string paragraphs[] = {
      "adq needs a " + std::string(console_name) + " of at least " +
          std::to_string(kScreenColumns) + "x" + std::to_string(kScreenRows) + "; this one is " +
          std::to_string(columns) + "x" + std::to_string(rows) + ".",
      "Make the window larger, or press F10 to end.",
  };
  // One column spare, so that no line ends in the last column.
  const int width = columns > 1 ? columns - 1 : 1;
  std::vector<std::string> lines;
  for (const std::string& paragraph : paragraphs) Wrap(paragraph, width, lines);
  if (rows >= 1 && lines.size() > static_cast<std::size_t>(rows))
    lines.resize(static_cast<std::size_t>(rows));
  return lines;
}

}  // namespace adq
