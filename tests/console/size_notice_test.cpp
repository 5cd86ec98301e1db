// The notice shown instead of the page on a terminal too small for it.
#include "console/terminal/size_notice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace adq {
namespace {

TEST(PageFits, From80By25Up) {
  struct Row {
    int columns, rows;
    bool fits;
  };
  const Row table[] = {{80, 25, true},  {200, 60, true}, {79, 25, false}, {80, 24, false},
                       {60, 20, false}, {0, 0, true},    {0, 24, true}};
  for (const Row& row : table)
    EXPECT_EQ(PageFits(row.columns, row.rows), row.fits) << row.columns << "x" << row.rows;
}

struct Line {
  int row;
  std::string text;
};

// Each line as placed with ESC [ r H (ESC [ H for row 1) after the clear.
std::vector<Line> Lines(const std::string& bytes) {
  const std::string clear = "\x1b[0m\x1b[H\x1b[2J";
  EXPECT_EQ(bytes.substr(0, clear.size()), clear);
  std::vector<Line> lines;
  std::size_t at = clear.size();
  while (at < bytes.size()) {
    EXPECT_EQ(bytes.substr(at, 2), "\x1b[");
    const std::size_t h = bytes.find('H', at);
    const std::size_t next = bytes.find('\x1b', h);
    const std::string row = bytes.substr(at + 2, h - at - 2);
    lines.push_back({row.empty() ? 1 : std::stoi(row), bytes.substr(h + 1, next - h - 1)});
    at = next == std::string::npos ? bytes.size() : next;
  }
  return lines;
}

TEST(SizeNotice, SaysWhatIsNeededAndWhatThereIs) {
  const SizeNotice notice = MakeSizeNotice(60, 20);
  const std::vector<Line> lines = Lines(notice.bytes);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].row, 1);
  EXPECT_EQ(lines[0].text, "adq needs a terminal of at least 80x25; this one is 60x20.");
  EXPECT_EQ(lines[1].row, 2);
  EXPECT_EQ(lines[1].text, "Make the window larger, or press F10 to end.");
  EXPECT_EQ(notice.next_row, 3);
}

TEST(SizeNotice, WrapsNarrowerThanTheTerminalAndKeepsToItsRows) {
  struct Size {
    int columns, rows;
  };
  for (const Size size :
       {Size{79, 25}, Size{40, 24}, Size{20, 10}, Size{12, 3}, Size{5, 2}, Size{1, 1}}) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    const SizeNotice notice = MakeSizeNotice(size.columns, size.rows);
    const std::vector<Line> lines = Lines(notice.bytes);
    ASSERT_FALSE(lines.empty());
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].row, static_cast<int>(i) + 1);
      EXPECT_LE(lines[i].text.size(),
                static_cast<std::size_t>(size.columns > 1 ? size.columns - 1 : 1));
      EXPECT_LE(lines[i].row, size.rows);
      joined += lines[i].text;
    }
    EXPECT_EQ(notice.next_row, static_cast<int>(lines.size()) + 1);
    // Nothing but blanks is lost where the rows suffice; a cut-off notice
    // still starts with what matters.
    const std::string size_text = std::to_string(size.columns) + "x" + std::to_string(size.rows);
    std::string expected = "adq needs a terminal of at least 80x25; this one is " + size_text +
                           ". Make the window larger, or press F10 to end.";
    std::erase(expected, ' ');
    std::erase(joined, ' ');
    EXPECT_EQ(expected.substr(0, joined.size()), joined);
    if (size.rows >= 10) {
      EXPECT_EQ(joined, expected);
    }
  }
}

}  // namespace
}  // namespace adq
