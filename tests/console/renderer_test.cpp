// The bytes the renderer sends: exact for small changes, and for whole runs
// of edits checked by what libvterm shows after reading them.
#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/terminal/ansi_colors.h"
#include "console/terminal/screen_renderer.h"
#include "testing/kept_bytes.h"
#include "testing/utf8_text.h"

namespace adq {
namespace {

// Each PC colour's SGR numbers, foreground and background, by PC number.
struct PcColorSgr {
  int pc;
  int foreground;
  int background;
};
constexpr PcColorSgr kPcColorSgr[] = {
    {kBlack, 30, 40},     {kBlue, 34, 44},          {kGreen, 32, 42},       {kCyan, 36, 46},
    {kRed, 31, 41},       {kMagenta, 35, 45},       {kBrown, 33, 43},       {kLightGrey, 37, 47},
    {kDarkGrey, 90, 100}, {kLightBlue, 94, 104},    {kLightGreen, 92, 102}, {kLightCyan, 96, 106},
    {kLightRed, 91, 101}, {kLightMagenta, 95, 105}, {kYellow, 93, 103},     {kBrightWhite, 97, 107},
};

// PC colour -> the ANSI colour number a terminal keeps for it (0-15).
int AnsiForeground(int pc) {
  const int sgr = kPcColorSgr[pc & 15].foreground;
  return sgr >= 90 ? sgr - 90 + 8 : sgr - 30;
}
int AnsiBackground(int pc) { return kPcColorSgr[pc & 15].background - 40; }

// The number of a one-parameter SGR sequence, ESC [ n m; -1 for any other.
int SgrNumber(std::string_view sequence) {
  if (sequence.size() < 4 || sequence.substr(0, 2) != "\x1b[" || sequence.back() != 'm') return -1;
  int n = 0;
  for (char c : sequence.substr(2, sequence.size() - 3)) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// Whether the terminal holds PC colour `pc` in `shown` as `form` sends it.
bool Holds(const VTermColor& shown, int pc, ColorForm form, bool foreground) {
  const auto u = static_cast<std::size_t>(pc);
  switch (form) {
    case ColorForm::kAnsi16:
      return VTERM_COLOR_IS_INDEXED(&shown) &&
             shown.indexed.idx == (foreground ? AnsiForeground(pc) : AnsiBackground(pc));
    case ColorForm::kPalette256:
      return VTERM_COLOR_IS_INDEXED(&shown) && shown.indexed.idx == kPalette256Entry[u];
    case ColorForm::kDirect24:
      return VTERM_COLOR_IS_RGB(&shown) &&
             Rgb{shown.rgb.red, shown.rgb.green, shown.rgb.blue} == kVgaPalette[u];
  }
  return false;
}

// A terminal emulator that reads the bytes.
class Terminal {
 public:
  Terminal(int rows, int columns) : vterm_(vterm_new(rows, columns)) {
    vterm_set_utf8(vterm_, 1);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_reset(screen_, 1);
    // As the console sets it up.
    Read("\x1b[?7l");
  }
  ~Terminal() { vterm_free(vterm_); }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  void Read(const std::string& bytes) { vterm_input_write(vterm_, bytes.data(), bytes.size()); }

  // Empty when the terminal shows `page` in rows 1-25, columns 1-80, in
  // colours of `form`: each cell's character and background, and its
  // foreground where there is a character to show it.
  std::string Differences(const Page& page, ColorForm form = ColorForm::kAnsi16) const {
    std::string differences;
    for (int row = 1; row <= kScreenRows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        VTermScreenCell shown{};
        vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &shown);
        const PageCell& cell = page.At(row, column);
        const char32_t character =
            shown.chars[0] == 0 ? U' ' : static_cast<char32_t>(shown.chars[0]);
        const bool blank = cell.character == ' ';
        const bool same = character == Cp437ToUnicode(cell.character) &&
                          (blank || Holds(shown.fg, cell.foreground, form, true)) &&
                          Holds(shown.bg, cell.background, form, false);
        if (!same)
          differences += "row " + std::to_string(row) + " column " + std::to_string(column) + "\n";
      }
    }
    return differences;
  }

  // Cells beyond row 25 or column 80 in any background but the default.
  int ColoredOutsideThePage() const {
    int rows = 0, columns = 0, colored = 0;
    vterm_get_size(vterm_, &rows, &columns);
    for (int row = 0; row < rows; ++row) {
      for (int column = row < kScreenRows ? kScreenColumns : 0; column < columns; ++column) {
        VTermScreenCell shown{};
        vterm_screen_get_cell(screen_, VTermPos{row, column}, &shown);
        if (!VTERM_COLOR_IS_DEFAULT_BG(&shown.bg)) ++colored;
      }
    }
    return colored;
  }

  // 1-based.
  std::pair<int, int> Cursor() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return {position.row + 1, position.col + 1};
  }

 private:
  VTerm* vterm_;
  VTermScreen* screen_;
};

Page Filled(PageCell cell) {
  Page page;
  page.cells.fill(cell);
  return page;
}

const PageCell kBlueBlank{' ', kBrightWhite, kBlue};

void Write(Page& page, int row, int column, const std::string& text, int foreground,
           int background = kBlue) {
  for (const char c : text) {
    page.At(row, column++) = {static_cast<unsigned char>(c), static_cast<std::uint8_t>(foreground),
                              static_cast<std::uint8_t>(background)};
  }
}

// A renderer that has already painted `page` on an 80-column terminal.
struct Painted {
  explicit Painted(const Page& shown, RendererSettings settings = {}, int columns = kScreenColumns)
      : renderer(columns, settings), page(shown) {
    std::string ignored;
    renderer.Clear(ignored);
    renderer.Render(page, ignored);
  }
  std::string Render() {
    std::string out;
    renderer.Render(page, out);
    return out;
  }
  ScreenRenderer renderer;
  Page page;
};

TEST(PcColors, MapOntoAnsiNumbers) {
  for (const PcColorSgr& row : kPcColorSgr) {
    EXPECT_EQ(SgrNumber(KeptBytes(SgrChange(SgrChanges(ColorForm::kAnsi16), row.pc, -1))),
              row.foreground)
        << "PC colour " << row.pc;
    EXPECT_EQ(SgrNumber(KeptBytes(SgrChange(SgrChanges(ColorForm::kAnsi16), -1, row.pc))),
              row.background)
        << "PC colour " << row.pc;
  }
}

TEST(ScreenRenderer, ClearsInDefaultColorsKeepingTheScrollback) {
  ScreenRenderer renderer(kScreenColumns);
  std::string out;
  renderer.Clear(out);
  EXPECT_EQ(out, "\x1b[0m\x1b[H\x1b[2J");
}

TEST(ScreenRenderer, FirstPaintSendsEveryCellAndNothingMoreThanNeeded) {
  // Even cells that match a cleared terminal: what it shows is not known.
  const Page page = Filled({' ', kLightGrey, kBlack});
  ScreenRenderer renderer(kScreenColumns);
  std::string out;
  renderer.Clear(out);
  out.clear();
  renderer.Render(page, out);
  // One colour change, of the background alone (a blank shows no
  // foreground), then every row's 80 blanks, the cursor brought to column 1
  // of the next row between them by CR and a line feed.
  std::string expected = "\x1b[40m";
  for (int row = 1; row <= kScreenRows; ++row) {
    if (row > 1) expected += "\r\n";
    expected += std::string(kScreenColumns, ' ');
  }
  EXPECT_EQ(out, expected);
}

TEST(ScreenRenderer, NoChangeSendsNothing) {
  Painted painted(Filled(kBlueBlank));
  EXPECT_EQ(painted.Render(), "");
}

struct SmallChange {
  const char* name;
  void (*change)(Page&);
  std::string bytes;
};

class ScreenRendererChange : public ::testing::TestWithParam<SmallChange> {};

// From a page of blanks (bright white on blue) with a bright white frame
// corner in row 25, column 80, where the cursor is left.
TEST_P(ScreenRendererChange, SendsOnlyWhatChanged) {
  Page page = Filled(kBlueBlank);
  Write(page, 25, 80, "\xbc", kBrightWhite);
  Painted painted(page);
  GetParam().change(painted.page);
  EXPECT_EQ(painted.Render(), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ScreenRendererChange,
    ::testing::Values(
        SmallChange{"OneCellSameColors", [](Page& p) { Write(p, 10, 40, "X", kBrightWhite); },
                    "\x1b[10;40HX"},
        SmallChange{"OneCellNewForeground", [](Page& p) { Write(p, 10, 40, "X", kYellow); },
                    "\x1b[10;40H\x1b[93mX"},
        SmallChange{"OneCellBothColors", [](Page& p) { Write(p, 10, 40, "X", kYellow, kRed); },
                    "\x1b[10;40H\x1b[93;41mX"},
        SmallChange{"OneCellNewBackgroundOnly",
                    [](Page& p) { Write(p, 3, 1, " ", kBrightWhite, kBlack); }, "\x1b[3H\x1b[40m "},
        SmallChange{"ARunInOneColorOneChange", [](Page& p) { Write(p, 5, 10, "Yes", kLightCyan); },
                    "\x1b[5;10H\x1b[96mYes"},
        // A blank shows no foreground: one whose only change is its
        // foreground is not sent, and one on a new background gets only that.
        SmallChange{"BlanksNewForegroundOnly",
                    [](Page& p) { Write(p, 10, 1, std::string(80, ' '), kYellow); }, ""},
        SmallChange{"BlankNewBackground", [](Page& p) { Write(p, 3, 1, " ", kYellow, kRed); },
                    "\x1b[3H\x1b[41m "},
        SmallChange{"TextAfterABlankInAnotherForeground",
                    [](Page& p) { Write(p, 5, 10, " Yes", kLightCyan); }, "\x1b[5;11H\x1b[96mYes"},
        SmallChange{
            "ColorBackAndForth",
            [](Page& p) { Write(p, 5, 10, "ab", kLightCyan), Write(p, 5, 12, "c", kBrightWhite); },
            "\x1b[5;10H\x1b[96mab\x1b[97mc"},
        // Rewriting one unchanged blank is cheaper than ESC [ C.
        SmallChange{
            "TwoChangesOneCellApart",
            [](Page& p) { Write(p, 7, 20, "a", kBrightWhite), Write(p, 7, 22, "b", kBrightWhite); },
            "\x1b[7;20Ha b"},
        SmallChange{
            "TwoChangesFarApart",
            [](Page& p) { Write(p, 7, 20, "a", kBrightWhite), Write(p, 7, 41, "b", kBrightWhite); },
            "\x1b[7;20Ha\x1b[20Cb"},
        // Two rows down in the same column: two line feeds beat ESC [ 2 B
        // and ESC [ r ; c H.
        SmallChange{
            "SameColumnLower",
            [](Page& p) { Write(p, 7, 20, "a", kBrightWhite), Write(p, 9, 21, "b", kBrightWhite); },
            "\x1b[7;20Ha\n\nb"},
        // Up the same column (ESC [ 18 A), then to column 1 of the next row
        // by CR and a line feed.
        SmallChange{
            "NextRowColumnOne",
            [](Page& p) { Write(p, 7, 80, "a", kBrightWhite), Write(p, 8, 1, "b", kBrightWhite); },
            "\x1b[18Aa\r\nb"},
        // Down a row and back to column 5: a line feed and ESC [ 5 G beat
        // ESC [ 8 ; 5 H.
        SmallChange{
            "NextRowToAColumn",
            [](Page& p) { Write(p, 7, 75, "a", kBrightWhite), Write(p, 8, 5, "b", kBrightWhite); },
            "\x1b[7;75Ha\n\x1b[5Gb"},
        // Three blanks written again are a byte shorter than ESC [ 3 C;
        // four are no shorter than ESC [ 4 C, and on a tie the move is taken.
        SmallChange{
            "GapOfThreeWritten",
            [](Page& p) { Write(p, 7, 20, "a", kBrightWhite), Write(p, 7, 24, "b", kBrightWhite); },
            "\x1b[7;20Ha   b"},
        SmallChange{
            "GapOfFourMovedOver",
            [](Page& p) { Write(p, 7, 20, "a", kBrightWhite), Write(p, 7, 25, "b", kBrightWhite); },
            "\x1b[7;20Ha\x1b[4Cb"},
        SmallChange{"FrameCorners",
                    [](Page& p) {
                      Write(p, 1, 1, "\xc9\xcd\xbb", kBrightWhite);
                      Write(p, 2, 1, "\xba\xc8\xbc\"", kBrightWhite);
                    },
                    "\x1b[H\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97\r\n"
                    "\xe2\x95\x91\xe2\x95\x9a\xe2\x95\x9d\""}),
    [](const ::testing::TestParamInfo<SmallChange>& info) { return std::string(info.param.name); });

constexpr RendererSettings kErasing{ColorForm::kAnsi16, EraseMode::kErase};
constexpr RendererSettings kPalette{ColorForm::kPalette256, EraseMode::kSpaces};
constexpr RendererSettings kDirect{ColorForm::kDirect24, EraseMode::kSpaces};

struct FormChange {
  const char* name;
  RendererSettings settings;
  int columns;
  std::string text;  // in light grey on row 7 from column 6, before the change
  void (*change)(Page&);
  std::string bytes;
};

class ScreenRendererFormChange : public ::testing::TestWithParam<FormChange> {};

// Colours in each form, and blanks erased or written: from a page of blanks
// (bright white on blue) with a line of text.
TEST_P(ScreenRendererFormChange, SendsOnlyWhatChanged) {
  const FormChange& change = GetParam();
  Page page = Filled(kBlueBlank);
  Write(page, 7, 6, change.text, kLightGrey);
  Painted painted(page, change.settings, change.columns);
  change.change(painted.page);
  const std::string bytes = painted.Render();
  EXPECT_EQ(bytes, change.bytes);
  // And the terminal shows the page.
  Terminal terminal(25, change.columns);
  std::string all;
  ScreenRenderer renderer(change.columns, change.settings);
  renderer.Clear(all);
  renderer.Render(page, all);
  renderer.Render(painted.page, all);
  terminal.Read(all);
  EXPECT_EQ(terminal.Differences(painted.page, change.settings.colors), "");
}

const std::string kSixtyX(60, 'x');
const std::string kSeventyFiveX(75, 'x');
// "a" at column 6, "b" at column 26.
const std::string kTwoWords = "a" + std::string(19, ' ') + "b";

void BlankSixty(Page& page) { Write(page, 7, 6, std::string(60, ' '), kLightGrey); }
void BlankToTheEnd(Page& page) { Write(page, 7, 6, std::string(75, ' '), kLightGrey); }
void BlankTwoWords(Page& page) { Write(page, 7, 6, std::string(21, ' '), kLightGrey); }

INSTANTIATE_TEST_SUITE_P(
    Changes, ScreenRendererFormChange,
    ::testing::Values(
        FormChange{"Palette256Foreground", kPalette, 80, "",
                   [](Page& p) { Write(p, 10, 40, "X", kYellow); }, "\x1b[10;40H\x1b[38;5;227mX"},
        FormChange{"Palette256BothColors", kPalette, 80, "",
                   [](Page& p) { Write(p, 10, 40, "X", kYellow, kRed); },
                   "\x1b[10;40H\x1b[38;5;227;48;5;124mX"},
        FormChange{"Direct24Foreground", kDirect, 80, "",
                   [](Page& p) { Write(p, 10, 40, "X", kYellow); },
                   "\x1b[10;40H\x1b[38;2;255;255;85mX"},
        FormChange{"Direct24BothColors", kDirect, 80, "",
                   [](Page& p) { Write(p, 10, 40, "X", kLightGrey, kRed); },
                   "\x1b[10;40H\x1b[38;2;170;170;170;48;2;170;0;0mX"},
        // A blanked line: ESC [ 60 X where erasing is safe, 60 spaces where
        // not, in no colour of their own: a blank shows only its background,
        // which the pen has. The blanks after the x's join the erase.
        FormChange{"BlankedLineErased", kErasing, 81, kSixtyX, BlankSixty, "\x1b[7;6H\x1b[60X"},
        FormChange{
            "BlankedLineAsSpaces", {}, 80, kSixtyX, BlankSixty, "\x1b[7;6H" + std::string(60, ' ')},
        // To the end of the row: ESC [ K only on a terminal exactly 80 wide,
        // also where blanks that stay take the erase there.
        FormChange{"BlankedToTheEndOn80", kErasing, 80, kSeventyFiveX, BlankToTheEnd,
                   "\x1b[7;6H\x1b[K"},
        FormChange{"BlankedToTheEndOn81", kErasing, 81, kSeventyFiveX, BlankToTheEnd,
                   "\x1b[7;6H\x1b[75X"},
        FormChange{"BlanksThatStayTakeTheEraseToTheEnd", kErasing, 80, kSixtyX, BlankSixty,
                   "\x1b[7;6H\x1b[K"},
        // Two blanks between words: spaces beat ESC [ 2 X and a move past.
        FormChange{"ShortGapAsSpaces", kErasing, 80, kSixtyX,
                   [](Page& p) { Write(p, 7, 6, "ab  cd", kLightGrey); }, "\x1b[7;6Hab  cd"},
        // Erased from the first changed blank to the last, over those that
        // were blank already; written where blanks can't be erased.
        FormChange{"ErasedOverBlanksThatStay", kErasing, 81, kTwoWords, BlankTwoWords,
                   "\x1b[7;6H\x1b[21X"},
        FormChange{
            "BlanksThatStayMovedPast", {}, 80, kTwoWords, BlankTwoWords, "\x1b[7;6H \x1b[19C "},
        // Blanks in any foreground are erased as one, then a move on to the
        // text after them.
        FormChange{"BlanksOfAnyForegroundErasedAsOne", kErasing, 80, kSixtyX,
                   [](Page& p) {
                     Write(p, 7, 6, std::string(60, ' '), kLightGrey);
                     Write(p, 7, 30, "   ", kBrightWhite);
                     Write(p, 7, 70, "z", kLightGrey);
                   },
                   "\x1b[7;6H\x1b[60X\x1b[64Cz"},
        // An unchanged 'b' in light grey between two changes in bright
        // white would take two colour changes: ESC [ C over it instead.
        FormChange{
            "GapInAnotherColorMovedOver",
            {},
            80,
            "abc",
            [](Page& p) { Write(p, 7, 6, "X", kBrightWhite), Write(p, 7, 8, "Z", kBrightWhite); },
            "\x1b[7;6H\x1b[97mX\x1b[CZ"},
        // Three or four blanks are written (ESC [ n X is four bytes, no
        // shorter than four spaces); five are erased.
        FormChange{"ThreeBlanksWritten", kErasing, 81, "abcdefgh",
                   [](Page& p) { Write(p, 7, 6, "   ", kLightGrey); }, "\x1b[7;6H   "},
        FormChange{"FourBlanksWritten", kErasing, 81, "abcdefgh",
                   [](Page& p) { Write(p, 7, 6, "    ", kLightGrey); }, "\x1b[7;6H    "},
        FormChange{"FiveBlanksErased", kErasing, 81, "abcdefgh",
                   [](Page& p) { Write(p, 7, 6, "     ", kLightGrey); }, "\x1b[7;6H\x1b[5X"},
        // The terminal erases in the pen's background: that is set first.
        FormChange{"ErasedOnANewBackground", kErasing, 81, kSixtyX,
                   [](Page& p) { Write(p, 7, 6, std::string(60, ' '), kLightGrey, kRed); },
                   "\x1b[7;6H\x1b[41m\x1b[60X"},
        // A blank written among text takes the pen as it finds it.
        FormChange{"ABlankKeepsThePen",
                   {},
                   80,
                   kSixtyX,
                   [](Page& p) {
                     Write(p, 7, 6, "a b", kYellow);
                     Write(p, 7, 7, " ", kLightGrey);
                   },
                   "\x1b[7;6H\x1b[93ma b"}),
    [](const ::testing::TestParamInfo<FormChange>& info) { return std::string(info.param.name); });

// What xterm shows for each PC colour's 256-colour entry, as its palette
// lists them (a cube of levels 00 5F 87 AF D7 FF from entry 16, then greys
// 08 to EE by 10 from 232).
struct XtermEntry {
  int pc;
  int entry;
  Rgb shown;
};
constexpr XtermEntry kXtermShown[] = {
    {kBlack, 16, {0x00, 0x00, 0x00}},      {kBlue, 19, {0x00, 0x00, 0xaf}},
    {kGreen, 34, {0x00, 0xaf, 0x00}},      {kCyan, 37, {0x00, 0xaf, 0xaf}},
    {kRed, 124, {0xaf, 0x00, 0x00}},       {kMagenta, 127, {0xaf, 0x00, 0xaf}},
    {kBrown, 130, {0xaf, 0x5f, 0x00}},     {kLightGrey, 248, {0xa8, 0xa8, 0xa8}},
    {kDarkGrey, 240, {0x58, 0x58, 0x58}},  {kLightBlue, 63, {0x5f, 0x5f, 0xff}},
    {kLightGreen, 83, {0x5f, 0xff, 0x5f}}, {kLightCyan, 87, {0x5f, 0xff, 0xff}},
    {kLightRed, 203, {0xff, 0x5f, 0x5f}},  {kLightMagenta, 207, {0xff, 0x5f, 0xff}},
    {kYellow, 227, {0xff, 0xff, 0x5f}},    {kBrightWhite, 231, {0xff, 0xff, 0xff}},
};

// The entries are the ones listed, and what xterm shows for each is the
// nearest to the VGA value of all its cube colours and greys, and within 16
// of it on each channel.
TEST(PcColors, Palette256EntriesAreTheNearestToVga) {
  constexpr std::uint8_t kLevels[] = {0x00, 0x5f, 0x87, 0xaf, 0xd7, 0xff};
  constexpr std::uint8_t kGreys[] = {0x08, 0x12, 0x1c, 0x26, 0x30, 0x3a, 0x44, 0x4e,
                                     0x58, 0x62, 0x6c, 0x76, 0x80, 0x8a, 0x94, 0x9e,
                                     0xa8, 0xb2, 0xbc, 0xc6, 0xd0, 0xda, 0xe4, 0xee};
  std::vector<Rgb> shown;
  for (const std::uint8_t red : kLevels) {
    for (const std::uint8_t green : kLevels) {
      for (const std::uint8_t blue : kLevels) shown.push_back({red, green, blue});
    }
  }
  for (const std::uint8_t grey : kGreys) shown.push_back({grey, grey, grey});
  const auto distance = [](Rgb a, Rgb b) {
    const int r = a.red - b.red, g = a.green - b.green, b_ = a.blue - b.blue;
    return r * r + g * g + b_ * b_;
  };
  for (const XtermEntry& expected : kXtermShown) {
    SCOPED_TRACE("PC colour " + std::to_string(expected.pc));
    const Rgb vga = kVgaPalette[static_cast<std::size_t>(expected.pc)];
    EXPECT_EQ(kPalette256Entry[static_cast<std::size_t>(expected.pc)], expected.entry);
    const Rgb nearest = *std::min_element(shown.begin(), shown.end(), [&](Rgb a, Rgb b) {
      return distance(a, vga) < distance(b, vga);
    });
    EXPECT_EQ(nearest, expected.shown);
    EXPECT_LE(std::abs(expected.shown.red - vga.red), 16);
    EXPECT_LE(std::abs(expected.shown.green - vga.green), 16);
    EXPECT_LE(std::abs(expected.shown.blue - vga.blue), 16);
  }
}

TEST(ScreenRenderer, AClearRepaintsEveryCell) {
  // After a resize the terminal has been cleared: nothing it showed counts.
  Painted painted(Filled(kBlueBlank));
  std::string out;
  painted.renderer.Clear(out);
  painted.renderer.Render(painted.page, out);
  Terminal terminal(25, 80);
  terminal.Read(out);
  EXPECT_EQ(terminal.Differences(painted.page), "");
  EXPECT_EQ(std::count(out.begin(), out.end(), ' '), kScreenRows * kScreenColumns);
}

TEST(ScreenRenderer, MovesTheCursorOnlyWhenItIsElsewhere) {
  Painted painted(Filled(kBlueBlank));
  std::string out;
  painted.renderer.MoveCursor(24, 1, out);
  EXPECT_EQ(out, "\r\x1b[A");  // from row 25, column 80
  out.clear();
  painted.renderer.MoveCursor(24, 1, out);
  EXPECT_EQ(out, "");
  // Column 81, where text that reached the edge leaves the cursor, is 80.
  painted.renderer.MoveCursor(24, 81, out);
  EXPECT_EQ(out, "\x1b[79C");
  // Back along the row: ESC [ 3 G beats ESC [ 77 D.
  out.clear();
  painted.renderer.MoveCursor(24, 3, out);
  EXPECT_EQ(out, "\x1b[3G");
}

// The least a change can cost: the cells that look different, one
// ESC [ r ; c H per run of them, one SGR per change of colour in `form` (a
// blank's foreground can't be seen).
std::size_t LowerBound(const Page& before, const Page& after, ColorForm form) {
  std::size_t bytes = 0;
  int foreground = -1, background = -1, previous_row = 0, previous_column = 0;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const PageCell& cell = after.At(row, column);
      const PageCell& was = before.At(row, column);
      const bool blank = cell.character == ' ';
      if (was.character == cell.character && was.background == cell.background &&
          (blank || was.foreground == cell.foreground)) {
        continue;
      }
      if (!(row == previous_row && column == previous_column + 1)) {
        bytes += 4 + std::to_string(row).size() + std::to_string(column).size();
      }
      const bool foreground_changes = !blank && cell.foreground != foreground;
      const bool background_changes = cell.background != background;
      bytes += SgrChange(SgrChanges(form), foreground_changes ? cell.foreground : -1,
                         background_changes ? cell.background : -1)
                   .size;
      if (!blank) foreground = cell.foreground;
      background = cell.background;
      bytes += Cp437ToUtf8(cell.character).size();
      previous_row = row;
      previous_column = column;
    }
  }
  return bytes;
}

// Random edits of the kind the questionnaire makes: runs of text in a few
// colours, blanked areas, box characters, single cells.
void Edit(Page& page, std::minstd_rand& random) {
  const auto pick = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  const int colors[] = {kBrightWhite, kYellow, kLightCyan, kLightGrey, kBlack};
  const int edits = pick(1, 12);
  for (int i = 0; i < edits; ++i) {
    const int row = pick(1, kScreenRows);
    const int column = pick(1, kScreenColumns);
    const int length = pick(1, kScreenColumns - column + 1);
    const int foreground = colors[pick(0, 4)];
    const int background = pick(0, 5) == 0 ? kBlack : kBlue;
    // Now and then a blanked area.
    const int blanks = pick(0, 3) == 0 ? 10 : 3;
    for (int c = column; c < column + length; ++c) {
      const int kind = pick(0, 9);
      const unsigned char character = kind < blanks ? ' '
                                      : kind < 4    ? static_cast<unsigned char>(pick(176, 223))
                                                    : static_cast<unsigned char>(pick(33, 126));
      page.At(row, c) = {character, static_cast<std::uint8_t>(foreground),
                         static_cast<std::uint8_t>(background)};
    }
  }
}

struct Width {
  const char* name;
  int told;      // what the renderer is told
  int terminal;  // what the terminal has
  RendererSettings settings;
};

class ScreenRendererRun : public ::testing::TestWithParam<Width> {};

// Whatever the edits, the terminal ends up showing the page, for no more
// bytes than the lower bound, and nothing outside the page is coloured; on a
// terminal wider than the page too, where the cursor goes past column 80,
// and on one whose width is not known; in each colour form, erasing or not.
TEST_P(ScreenRendererRun, TerminalShowsThePageForNoMoreThanTheLeastBytes) {
  const ColorForm form = GetParam().settings.colors;
  Terminal terminal(30, GetParam().terminal);
  ScreenRenderer renderer(GetParam().told, GetParam().settings);
  std::minstd_rand random(static_cast<unsigned>(GetParam().terminal));
  Page page = Filled(kBlueBlank);
  std::string out;
  renderer.Clear(out);
  renderer.Render(page, out);
  terminal.Read(out);
  ASSERT_EQ(terminal.Differences(page, form), "");
  for (int step = 1; step <= 300; ++step) {
    const Page before = page;
    Edit(page, random);
    out.clear();
    renderer.Render(page, out);
    terminal.Read(out);
    ASSERT_EQ(terminal.Differences(page, form), "") << "step " << step;
    ASSERT_LE(out.size(), LowerBound(before, page, form)) << "step " << step;
    ASSERT_EQ(terminal.ColoredOutsideThePage(), 0) << "step " << step;
    if (step % 7 == 0) {
      // The cursor left where the program put it, as at the end.
      const int row = random() % kScreenRows + 1, column = random() % kScreenColumns + 1;
      out.clear();
      renderer.MoveCursor(row, column, out);
      terminal.Read(out);
      ASSERT_EQ(terminal.Cursor(), std::make_pair(row, column)) << "step " << step;
    }
  }
}

const Width kWidths[] = {
    Width{"Exactly80", 80, 80, {}},
    Width{"Wider81", 81, 81, {}},
    Width{"Wider132", 132, 132, {}},
    Width{"NotKnown", 0, 100, {}},
    Width{"Exactly80Erasing", 80, 80, kErasing},
    Width{"Wider81Erasing", 81, 81, kErasing},
    Width{"NotKnownErasing", 0, 100, kErasing},
    Width{"Palette256Erasing", 80, 80, {ColorForm::kPalette256, EraseMode::kErase}},
    Width{"Direct24Wider", 132, 132, kDirect},
    Width{"Direct24Erasing", 81, 81, {ColorForm::kDirect24, EraseMode::kErase}}};

INSTANTIATE_TEST_SUITE_P(Widths, ScreenRendererRun, ::testing::ValuesIn(kWidths),
                         [](const ::testing::TestParamInfo<Width>& info) {
                           return std::string(info.param.name);
                         });

// A page of the kind the questionnaire draws on a background of its own,
// for the other page of a pair to be drawn over.
Page RandomPage(std::minstd_rand& random) {
  const int backgrounds[] = {kBlue, kBlack, kRed};
  Page page = Filled({' ', kBrightWhite, static_cast<std::uint8_t>(backgrounds[random() % 3])});
  for (int i = static_cast<int>(random() % 6); i >= 0; --i) Edit(page, random);
  return page;
}

class ScreenRendererPairs : public ::testing::TestWithParam<Width> {};

// Whatever the page shown and the page to show, the terminal ends up
// showing the second, with the cursor anywhere in between, and nothing
// outside the page coloured.
TEST_P(ScreenRendererPairs, TerminalShowsTheSecondPageOfAnyPair) {
  const ColorForm form = GetParam().settings.colors;
  std::minstd_rand random(static_cast<unsigned>(GetParam().terminal) * 7919u);
  for (int pair = 1; pair <= 150; ++pair) {
    const Page first = RandomPage(random), second = RandomPage(random);
    Terminal terminal(30, GetParam().terminal);
    ScreenRenderer renderer(GetParam().told, GetParam().settings);
    std::string out;
    renderer.Clear(out);
    renderer.Render(first, out);
    renderer.MoveCursor(static_cast<int>(random() % kScreenRows) + 1,
                        static_cast<int>(random() % kScreenColumns) + 1, out);
    renderer.Render(second, out);
    terminal.Read(out);
    ASSERT_EQ(terminal.Differences(second, form), "") << "pair " << pair;
    ASSERT_EQ(terminal.ColoredOutsideThePage(), 0) << "pair " << pair;
  }
}

INSTANTIATE_TEST_SUITE_P(Widths, ScreenRendererPairs, ::testing::ValuesIn(kWidths),
                         [](const ::testing::TestParamInfo<Width>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace adq
