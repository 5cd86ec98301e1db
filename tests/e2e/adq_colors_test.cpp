// The real adq's colours and blanks on each kind of terminal TERM and
// COLORTERM name: the PC's own colours in the form the terminal takes, blanks
// erased only where that is safe, nothing coloured outside the page, and
// every screen as the in-memory console draws it.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "adq_session.h"

namespace adq::e2e {
namespace {

// The VGA text palette, by PC colour.
struct Vga {
  int red, green, blue;
};
constexpr Vga kVga[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// A run with twelve Yes, in which `check` looks at every screen once it is
// shown, beside the page the in-memory console draws.
using ScreenCheck = std::function<void(const PtyTerminal&, const ScreenSnapshot& expected)>;
void EveryScreen(const PtyOptions& options, const ScreenCheck& check,
                 std::string* bytes = nullptr) {
  AdqSession adq(options);
  ASSERT_TRUE(adq.WaitForPage());
  check(adq.terminal(), ExpectedPage(adq.answers()));
  for (const char answer : Opening("YYYYYYYYYYYYNNNNNNNN")) {
    ASSERT_TRUE(adq.Answer(std::string(1, answer)));
    check(adq.terminal(), ExpectedPage(adq.answers()));
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_EQ(adq.terminal().WaitForExit(), ChildExit::Status(0));
  if (bytes != nullptr) *bytes = adq.terminal().ByteLog();
}

PtyOptions Named(const std::string& term, const std::string& colorterm = "") {
  PtyOptions options;
  options.term = term;
  if (!colorterm.empty()) options.environment.push_back("COLORTERM=" + colorterm);
  return options;
}

// A terminal's name as a test's name: GoogleTest takes no '-'.
std::string TestNameOf(std::string term) {
  for (char& c : term) {
    if (c == '-') c = '_';
  }
  return term;
}

std::string Where(int row, int column) {
  return "row " + std::to_string(row) + ", column " + std::to_string(column);
}

struct ExactCase {
  const char* name;
  const char* colorterm;
  TerminalColor::Kind kind;
  friend void PrintTo(const ExactCase& value, std::ostream* out) { *out << value.name; }
};

class AdqExactColors : public ::testing::TestWithParam<ExactCase> {};

// On xterm-256color every colour on every screen is a 256-colour entry past
// the theme's sixteen, or a 24-bit value where COLORTERM says truecolor, and
// shows within 16 of the VGA value on each channel: every background, and
// every foreground where there is a character to show it.
TEST_P(AdqExactColors, EveryColorIsNearTheVgaValue) {
  const TerminalColor::Kind kind = GetParam().kind;
  EveryScreen(
      Named("xterm-256color", GetParam().colorterm),
      [kind](const PtyTerminal& terminal, const ScreenSnapshot& expected) {
        for (int row = 1; row <= 25; ++row) {
          for (int column = 1; column <= 80; ++column) {
            const auto [foreground, background] = terminal.CellColors(row, column);
            const ScreenCell& want = expected.At(row, column);
            std::vector<std::pair<TerminalColor, int>> shown = {{background, want.background}};
            if (want.code_point != U' ') shown.emplace_back(foreground, want.foreground);
            for (const auto& [color, pc] : shown) {
              ASSERT_EQ(color.kind, kind) << Where(row, column);
              if (kind == TerminalColor::Kind::kIndexed) {
                ASSERT_GE(color.index, 16) << Where(row, column);
              }
              const Vga& vga = kVga[pc];
              ASSERT_LE(std::abs(color.red - vga.red), 16)
                  << Where(row, column) << " PC colour " << pc;
              ASSERT_LE(std::abs(color.green - vga.green), 16)
                  << Where(row, column) << " PC colour " << pc;
              ASSERT_LE(std::abs(color.blue - vga.blue), 16)
                  << Where(row, column) << " PC colour " << pc;
            }
          }
        }
      });
}

INSTANTIATE_TEST_SUITE_P(
    Forms, AdqExactColors,
    ::testing::Values(ExactCase{"Palette256", "", TerminalColor::Kind::kIndexed},
                      ExactCase{"Truecolor", "truecolor", TerminalColor::Kind::kRgb}),
    [](const ::testing::TestParamInfo<ExactCase>& info) { return std::string(info.param.name); });

// The Linux console's palette is the PC's: it gets the 16 ANSI codes, each
// colour the one the PC number calls for (a foreground where a character
// shows it).
TEST(AdqColors, TheLinuxConsoleGetsTheSixteenCodes) {
  // ANSI numbers red 1 and blue 4, the PC blue 1 and red 4.
  constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  std::string bytes;
  EveryScreen(
      Named("linux"),
      [&](const PtyTerminal& terminal, const ScreenSnapshot& expected) {
        for (int row = 1; row <= 25; ++row) {
          for (int column = 1; column <= 80; ++column) {
            const auto [foreground, background] = terminal.CellColors(row, column);
            const ScreenCell& want = expected.At(row, column);
            if (want.code_point != U' ') {
              ASSERT_EQ(foreground.kind, TerminalColor::Kind::kIndexed) << Where(row, column);
              ASSERT_EQ(foreground.index, (want.foreground & 8) + kAnsiOfPc[want.foreground & 7])
                  << Where(row, column);
            }
            ASSERT_EQ(background.kind, TerminalColor::Kind::kIndexed) << Where(row, column);
            ASSERT_EQ(background.index, kAnsiOfPc[want.background & 7]) << Where(row, column);
          }
        }
      },
      &bytes);
  EXPECT_EQ(bytes.find("8;5;"), std::string::npos);
  EXPECT_EQ(bytes.find("8;2;"), std::string::npos);
}

// Every erase sequence (ESC [ ... J, K or X) in `bytes`, as sent.
std::vector<std::string> Erases(const std::string& bytes) {
  std::vector<std::string> erases;
  for (std::size_t at = bytes.find("\x1b["); at != std::string::npos;
       at = bytes.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[end])) ||
                                  bytes[end] == ';' || bytes[end] == '?')) {
      ++end;
    }
    if (end < bytes.size() && (bytes[end] == 'J' || bytes[end] == 'K' || bytes[end] == 'X')) {
      erases.push_back(bytes.substr(at, end + 1 - at));
    }
  }
  return erases;
}

// GNU screen erases in the default colours, and libvterm always in the
// pen's, so this is seen in the bytes: nothing is erased but the opening
// clear, which is in the default colours; the pages come out right all the
// same. On xterm blanks are erased.
TEST(AdqColors, UnderGnuScreenNothingIsErasedButTheOpeningClear) {
  std::string bytes;
  EveryScreen(
      Named("screen", "truecolor"), [](const PtyTerminal&, const ScreenSnapshot&) {}, &bytes);
  EXPECT_EQ(Erases(bytes), std::vector<std::string>{"\x1b[2J"});
  EXPECT_EQ(bytes.find("\x1b[0m\x1b[H\x1b[2J"), bytes.find("\x1b[2J") - 7);
  // screen shows no 24-bit colour, whatever COLORTERM says.
  EXPECT_EQ(bytes.find("8;2;"), std::string::npos);

  std::string xterm_bytes;
  EveryScreen(
      Named("xterm-256color"), [](const PtyTerminal&, const ScreenSnapshot&) {}, &xterm_bytes);
  EXPECT_GT(Erases(xterm_bytes).size(), 25u);
}

// The answer prompt as the user sees it on the first criterion screen, held
// against its own letters and colours: the key letters yellow, their
// brackets light cyan, the words light grey, all on blue. Under GNU screen
// the colours are 256-colour entries even where COLORTERM says truecolor.
struct PromptCase {
  const char* term;
  TerminalColor::Kind kind;
  friend void PrintTo(const PromptCase& value, std::ostream* out) { *out << value.term; }
};

class AdqAnswerPrompt : public ::testing::TestWithParam<PromptCase> {};

TEST_P(AdqAnswerPrompt, KeyLettersYellowInCyanBrackets) {
  constexpr std::string_view kPrompt = "[Y]es, this is me! or [N]o, this is not me.";
  // C light cyan, Y yellow, g light grey: one letter a column from column 20.
  constexpr std::string_view kColors = "CYCgggggggggggggggggggCYCgggggggggggggggggg";
  static_assert(kPrompt.size() == kColors.size());
  AdqSession adq(Named(GetParam().term, "truecolor"));
  ASSERT_TRUE(adq.Answer(Opening()));
  const PtyTerminal& terminal = adq.terminal();
  EXPECT_EQ(terminal.TextAt(20, 20, static_cast<int>(kPrompt.size())), kPrompt) << terminal.Dump();
  for (std::size_t i = 0; i < kColors.size(); ++i) {
    const int column = 20 + static_cast<int>(i);
    const int pc = kColors[i] == 'C' ? 11 : kColors[i] == 'Y' ? 14 : 7;
    const auto [foreground, background] = terminal.CellColors(20, column);
    for (const auto& [color, want] : {std::pair{foreground, pc}, std::pair{background, 1}}) {
      EXPECT_EQ(color.kind, GetParam().kind) << Where(20, column);
      EXPECT_LE(std::abs(color.red - kVga[want].red), 16)
          << Where(20, column) << " PC colour " << want;
      EXPECT_LE(std::abs(color.green - kVga[want].green), 16)
          << Where(20, column) << " PC colour " << want;
      EXPECT_LE(std::abs(color.blue - kVga[want].blue), 16)
          << Where(20, column) << " PC colour " << want;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, AdqAnswerPrompt,
                         ::testing::Values(PromptCase{"xterm-256color", TerminalColor::Kind::kRgb},
                                           PromptCase{"screen", TerminalColor::Kind::kIndexed}),
                         [](const ::testing::TestParamInfo<PromptCase>& info) {
                           return TestNameOf(info.param.term);
                         });

class AdqLargerWindow : public ::testing::TestWithParam<const char*> {};

// In a window larger than the page, everything beyond it keeps the
// terminal's own background on every screen.
TEST_P(AdqLargerWindow, KeepsTheTerminalsBackgroundBeyondThePage) {
  PtyOptions options = Named(GetParam(), "truecolor");
  options.rows = 30;
  options.columns = 100;
  EveryScreen(options, [](const PtyTerminal& terminal, const ScreenSnapshot&) {
    for (int row = 1; row <= 30; ++row) {
      for (int column = row <= 25 ? 81 : 1; column <= 100; ++column) {
        ASSERT_EQ(terminal.Cell(row, column).background, kDefaultColor)
            << Where(row, column) << "\n"
            << terminal.Dump();
      }
    }
  });
}

INSTANTIATE_TEST_SUITE_P(Terminals, AdqLargerWindow,
                         ::testing::Values("xterm-256color", "linux", "screen"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return TestNameOf(info.param);
                         });

}  // namespace
}  // namespace adq::e2e
