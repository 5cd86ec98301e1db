// The renderer's exact bytes over fixed runs of screens, against a log kept
// in renderer_golden.txt: any change to what goes out, however small, shows
// up here with the screen it happened on. After a deliberate change of the
// bytes, rewrite the log with ADQ_UPDATE_GOLDEN=1 and review its diff.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "console/terminal/screen_renderer.h"

namespace adq {
namespace {

// One line per piece of output: ESC, CR, LF, other control bytes and the
// backslash escaped; UTF-8 left as it is, so the log reads as the screen.
std::string Escaped(const std::string& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string line;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0x1b) {
      line += "\\e";
    } else if (byte == '\r') {
      line += "\\r";
    } else if (byte == '\n') {
      line += "\\n";
    } else if (byte == '\\') {
      line += "\\\\";
    } else if (byte < 0x20 || byte == 0x7f) {
      line += "\\x";
      line += kHex[byte >> 4];
      line += kHex[byte & 15];
    } else {
      line += c;
    }
  }
  return line;
}

PageCell Cell(int character, int foreground, int background) {
  return {static_cast<unsigned char>(character), static_cast<std::uint8_t>(foreground),
          static_cast<std::uint8_t>(background)};
}

// The same numbers on every standard library (the distributions are not).
class Picker {
 public:
  explicit Picker(unsigned start) : random_(start) {}
  int operator()(int low, int high) { return low + static_cast<int>(random_() % static_cast<unsigned>(high - low + 1)); }

 private:
  std::minstd_rand random_;
};

// Edits of the kind the questionnaire makes (runs of text, blanked areas,
// box characters) and scattered cells a few columns apart, where rewriting
// the gap competes with a cursor move.
void Edit(Page& page, Picker& pick) {
  const int edits = pick(1, 6);
  for (int i = 0; i < edits; ++i) {
    const int row = pick(1, kScreenRows);
    const int foreground = pick(0, 15);
    const int background = pick(0, 3) == 0 ? pick(0, 15) : kBlue;
    if (pick(0, 4) == 0) {
      // A blanked area, where erasing competes with spaces; now and then
      // to the end of the row.
      const int column = pick(1, kScreenColumns);
      const int length = pick(0, 3) == 0 ? kScreenColumns - column + 1 : pick(1, kScreenColumns - column + 1);
      for (int c = column; c < column + length; ++c) page.At(row, c) = Cell(' ', foreground, background);
      continue;
    }
    if (pick(0, 2) == 0) {
      for (int column = pick(1, 12); column <= kScreenColumns; column += pick(1, 14)) {
        // One pick a statement: the order of a call's arguments is the
        // compiler's choice.
        const int character = pick(33, 126);
        const int colour = pick(0, 1) ? foreground : kBrightWhite;
        page.At(row, column) = Cell(character, colour, background);
      }
      continue;
    }
    const int column = pick(1, kScreenColumns);
    const int length = pick(1, std::min(20, kScreenColumns - column + 1));
    for (int c = column; c < column + length; ++c) {
      const int kind = pick(0, 19);
      const int character = kind < 6 ? ' ' : kind < 8 ? pick(176, 223) : kind < 9 ? pick(0, 255) : pick(33, 126);
      page.At(row, c) = Cell(character, foreground, background);
    }
  }
}

// Every code page 437 character, and every pair of colours, once each.
Page AllCharactersAndColours() {
  Page page;
  page.cells.fill(Cell(' ', kBrightWhite, kBlue));
  for (int i = 0; i < 256; ++i) page.At(2 + i / 64, 9 + i % 64) = Cell(i, i % 16, i / 16);
  return page;
}

struct GoldenRun {
  int columns;
  ColourForm colours;
  EraseMode erase;
  std::string Name() const {
    static constexpr const char* kForms[] = {"ansi16", "palette256", "direct24"};
    return std::to_string(columns) + " " + kForms[static_cast<int>(colours)] +
           (erase == EraseMode::kErase ? " erase" : " spaces");
  }
};

// Clears, paints and edits on a terminal `columns` wide, moving the cursor
// now and then and clearing once midway as after a resize.
std::vector<std::string> LoggedRun(const GoldenRun& run) {
  const int columns = run.columns;
  std::vector<std::string> lines;
  const auto log = [&](const std::string& what, const std::string& bytes) {
    lines.push_back(run.Name() + " " + what + " " + Escaped(bytes));
  };
  ScreenRenderer renderer(columns, {run.colours, run.erase});
  Picker pick(static_cast<unsigned>(columns) + 1);
  Page page;
  page.cells.fill(Cell(' ', kBrightWhite, kBlue));
  std::string out;
  renderer.Clear(out);
  renderer.Render(page, out);
  log("first", out);
  for (int step = 1; step <= 80; ++step) {
    Edit(page, pick);
    out.clear();
    if (step == 40) renderer.Clear(out);
    renderer.Render(page, out);
    log("step " + std::to_string(step), out);
    if (step % 2 == 0) {
      const int row = pick(0, kScreenRows + 1), column = pick(0, kScreenColumns + 2);
      out.clear();
      renderer.MoveCursor(row, column, out);
      log("cursor " + std::to_string(row) + "," + std::to_string(column), out);
    }
  }
  page = AllCharactersAndColours();
  out.clear();
  renderer.Render(page, out);
  log("all characters and colours", out);
  return lines;
}

TEST(ScreenRendererGolden, SendsTheLoggedBytesForEveryScreen) {
  // Every colour form with spaces and with erasing; the ways the width
  // matters (the cursor after column 80, erasing to the end of the row) in
  // the ANSI form.
  std::vector<GoldenRun> runs;
  for (const EraseMode erase : {EraseMode::kSpaces, EraseMode::kErase}) {
    for (const int columns : {80, 81, 0}) runs.push_back({columns, ColourForm::kAnsi16, erase});
    runs.push_back({80, ColourForm::kPalette256, erase});
    runs.push_back({80, ColourForm::kDirect24, erase});
  }
  std::vector<std::string> lines;
  for (const GoldenRun& run : runs) {
    for (std::string& line : LoggedRun(run)) lines.push_back(std::move(line));
  }

  if (std::getenv("ADQ_UPDATE_GOLDEN") != nullptr) {
    std::ofstream file(ADQ_RENDERER_GOLDEN, std::ios::binary);
    for (const std::string& line : lines) file << line << '\n';
    ASSERT_TRUE(file.good()) << "could not write " << ADQ_RENDERER_GOLDEN;
    GTEST_SKIP() << "rewrote " << ADQ_RENDERER_GOLDEN;
  }

  std::ifstream file(ADQ_RENDERER_GOLDEN, std::ios::binary);
  ASSERT_TRUE(file.is_open()) << "cannot read " << ADQ_RENDERER_GOLDEN;
  std::vector<std::string> logged;
  for (std::string line; std::getline(file, line);) logged.push_back(line);
  ASSERT_EQ(logged.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The first screen that differs is enough to go on.
    ASSERT_EQ(lines[i], logged[i]) << "line " << i + 1;
  }
}

}  // namespace
}  // namespace adq
