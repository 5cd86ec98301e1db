// The harness against simple programs: the shell's printf and a small raw
// mode program, before it is trusted with adq.
#include "testing/pty_terminal.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "typed.h"

namespace adq::e2e {
namespace {

using namespace adq::pty;

using Milliseconds = PtyTerminal::Milliseconds;

// Runs the shell's printf with `bytes` and reads everything it writes.
std::unique_ptr<PtyTerminal> Printed(const std::string& bytes, const PtyOptions& options = {}) {
  const std::vector<std::string> arguments = {"-c", "printf '%s' \"$1\"", "sh", bytes};
  auto terminal = std::make_unique<PtyTerminal>("/bin/sh", arguments, options);
  EXPECT_EQ(terminal->WaitForExit(), ChildExit::Status(0));
  return terminal;
}

std::unique_ptr<PtyTerminal> Shell(const std::string& script, const PtyOptions& options = {}) {
  auto terminal =
      std::make_unique<PtyTerminal>("/bin/sh", std::vector<std::string>{"-c", script}, options);
  EXPECT_TRUE(terminal->WaitForExit().has_value());
  return terminal;
}

::testing::AssertionResult Shows(PtyTerminal& terminal, const std::string& text) {
  if (terminal.WaitFor([&] { return terminal.ScreenText().find(text) != std::string::npos; })) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "waited for the screen to show " << text << "\n"
                                       << terminal.Dump();
}

std::unique_ptr<PtyTerminal> StartProbe() {
  auto terminal = std::make_unique<PtyTerminal>(RAW_PROBE_BINARY, std::vector<std::string>{});
  EXPECT_TRUE(Shows(*terminal, "ready"));
  return terminal;
}

struct ColorCase {
  const char* sgr;
  int foreground;
  int background;
};

TEST(PtyTerminalScreen, SgrColorsReadAsPcColorNumbers) {
  const std::vector<ColorCase> cases = {
      {"30", 0, kDefaultColor},
      {"31", 4, kDefaultColor},
      {"32", 2, kDefaultColor},
      {"33", 6, kDefaultColor},
      {"34", 1, kDefaultColor},
      {"35", 5, kDefaultColor},
      {"36", 3, kDefaultColor},
      {"37", 7, kDefaultColor},
      {"90", 8, kDefaultColor},
      {"91", 12, kDefaultColor},
      {"92", 10, kDefaultColor},
      {"93", 14, kDefaultColor},
      {"94", 9, kDefaultColor},
      {"95", 13, kDefaultColor},
      {"96", 11, kDefaultColor},
      {"97", 15, kDefaultColor},
      {"40", kDefaultColor, 0},
      {"41", kDefaultColor, 4},
      {"43", kDefaultColor, 6},
      {"44", kDefaultColor, 1},
      {"46", kDefaultColor, 3},
      {"47", kDefaultColor, 7},
      {"101", kDefaultColor, 12},
      {"104", kDefaultColor, 9},
      {"97;44", 15, 1},
      {"38;5;4", 1, kDefaultColor},
      {"48;5;14", kDefaultColor, 11},
      {"38;5;200", kOtherColor, kDefaultColor},
      {"38;2;1;2;3", kOtherColor, kDefaultColor},
      // The 256-colour entries and the 24-bit VGA values the console sends.
      {"38;5;19;48;5;248", 1, 7},
      {"38;5;231;48;5;16", 15, 0},
      {"38;5;240", 8, kDefaultColor},
      {"38;2;255;255;85;48;2;0;0;170", 14, 1},
      {"48;2;170;85;0", kDefaultColor, 6},
      {"38;2;0;0;175", kOtherColor, kDefaultColor},
      {"", kDefaultColor, kDefaultColor},
  };
  std::string bytes;
  for (const ColorCase& c : cases) bytes += std::string("\x1b[0;") + c.sgr + "mX";
  const auto terminal = Printed(bytes);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(std::string("SGR ") + cases[i].sgr);
    const ScreenCell cell = terminal->Cell(1, static_cast<int>(i) + 1);
    EXPECT_EQ(cell.code_point, U'X');
    EXPECT_EQ(cell.foreground, cases[i].foreground);
    EXPECT_EQ(cell.background, cases[i].background);
  }
}

// Past the 16 ANSI colours, an indexed colour shows as xterm's palette has
// it: worked out by hand from its 6x6x6 cube and grey ramp.
TEST(PtyTerminalScreen, IndexedColorsShowAsXtermsPalette) {
  struct Shown {
    int index;
    int red, green, blue;
  };
  const Shown cases[] = {
      {16, 0x00, 0x00, 0x00},  {19, 0x00, 0x00, 0xaf},  {34, 0x00, 0xaf, 0x00},
      {67, 0x5f, 0x87, 0xaf},  {124, 0xaf, 0x00, 0x00}, {130, 0xaf, 0x5f, 0x00},
      {196, 0xff, 0x00, 0x00}, {231, 0xff, 0xff, 0xff}, {232, 0x08, 0x08, 0x08},
      {240, 0x58, 0x58, 0x58}, {244, 0x80, 0x80, 0x80}, {248, 0xa8, 0xa8, 0xa8},
      {255, 0xee, 0xee, 0xee},
  };
  std::string bytes;
  for (const Shown& c : cases) bytes += "\x1b[38;5;" + std::to_string(c.index) + "mX";
  const auto terminal = Printed(bytes);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("entry " + std::to_string(cases[i].index));
    const TerminalColor shown = terminal->CellColors(1, static_cast<int>(i) + 1).first;
    EXPECT_EQ(shown.kind, TerminalColor::Kind::kIndexed);
    EXPECT_EQ(shown.index, cases[i].index);
    EXPECT_EQ((std::array{shown.red, shown.green, shown.blue}),
              (std::array{cases[i].red, cases[i].green, cases[i].blue}));
  }
}

TEST(PtyTerminalScreen, CharactersReadBackAsUnicodeAndCodePage437) {
  const auto terminal = Printed("\u2554\u2550\u2557 \u00e9a");
  const std::vector<std::pair<char32_t, int>> expected = {
      {U'\u2554', 201}, {U'\u2550', 205}, {U'\u2557', 187}, {U' ', 32},
      {U'\u00e9', 130}, {U'a', 'a'},      {U' ', 32},
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const ScreenCell cell = terminal->Cell(1, static_cast<int>(i) + 1);
    EXPECT_EQ(cell.code_point, expected[i].first) << "column " << i + 1;
    EXPECT_EQ(cell.cp437, expected[i].second) << "column " << i + 1;
  }
  EXPECT_EQ(terminal->TextAt(1, 1, 6), "\u2554\u2550\u2557 \u00e9a");
  EXPECT_EQ(terminal->RowText(1).size(), std::string("\u2554\u2550\u2557 \u00e9a").size() + 74);
  EXPECT_EQ(terminal->RowText(2), std::string(80, ' '));
  EXPECT_NE(terminal->Dump().find(" 1|\u2554\u2550\u2557"), std::string::npos) << terminal->Dump();
}

TEST(PtyTerminalScreen, CursorPositionVisibilityAndPen) {
  auto terminal = Printed("\x1b[5;10H\x1b[?25l\x1b[1;97;44m");
  EXPECT_EQ(terminal->CursorState(), (Cursor{5, 10, false}));
  const ScreenCell pen = terminal->Pen();
  EXPECT_EQ(pen.foreground, 15);
  EXPECT_EQ(pen.background, 1);
  EXPECT_TRUE(pen.bold);

  terminal = Printed("\x1b[1;97;44m\x1b[?25l\x1b[25;80H\x1b[?25h\x1b[0m");
  EXPECT_EQ(terminal->CursorState(), (Cursor{25, 80, true}));
  EXPECT_EQ(terminal->Pen(), ScreenCell{});
}

TEST(PtyTerminalScreen, ByteLogAndCountsHoldExactlyWhatWasWritten) {
  const auto terminal = Printed("hello\x1b[?7l\x1b[?25;7h");
  EXPECT_EQ(terminal->ByteLog(), "hello\x1b[?7l\x1b[?25;7h");
  EXPECT_EQ(terminal->BytesReceived(), terminal->ByteLog().size());
  EXPECT_GE(terminal->ReadCount(), 1u);
  EXPECT_EQ(terminal->DecMode(7), true);
  EXPECT_EQ(terminal->DecMode(25), true);
  EXPECT_EQ(terminal->DecMode(1049), std::nullopt);
}

TEST(PtyTerminalChild, ExitStatusOrSignal) {
  const std::vector<std::pair<std::string, ChildExit>> cases = {
      {"exit 0", ChildExit::Status(0)},
      {"exit 7", ChildExit::Status(7)},
      {"kill -TERM $$", ChildExit::Signal(SIGTERM)},
      {"kill -QUIT $$", ChildExit::Signal(SIGQUIT)},
  };
  for (const auto& [script, expected] : cases) {
    PtyTerminal terminal("/bin/sh", {"-c", script});
    EXPECT_EQ(terminal.WaitForExit(), expected) << script;
  }
}

TEST(PtyTerminalChild, EnvironmentHasTheChosenTermAndNoInheritedSize) {
  setenv("COLUMNS", "132", 1);
  const std::string script = "printf '%s:%s:%s' \"$TERM\" \"${COLUMNS-unset}\" \"$ADQ_PROBE\"";
  EXPECT_EQ(Shell(script)->RowText(1).substr(0, 22), "xterm-256color:unset: ");
  PtyOptions options;
  options.term = "vt100";
  options.environment = {"ADQ_PROBE=yes"};
  EXPECT_EQ(Shell(script, options)->RowText(1).substr(0, 17), "vt100:unset:yes  ");
  unsetenv("COLUMNS");
}

TEST(PtyTerminalChild, TerminalHasTheChosenSize) {
  EXPECT_EQ(Shell("stty size")->RowText(1).substr(0, 6), "25 80 ");
  PtyOptions options;
  options.rows = 30;
  options.columns = 100;
  const auto terminal = Shell("stty size", options);
  EXPECT_EQ(terminal->RowText(1).substr(0, 7), "30 100 ");
  EXPECT_EQ(terminal->Rows(), 30);
  EXPECT_EQ(terminal->Columns(), 100);
}

TEST(PtyTerminalChild, StandardStreamsGoWhereAsked) {
  PtyOptions null_input;
  null_input.standard_input = Stream::kNull;
  EXPECT_EQ(Shell("test -t 0 && echo tty || echo notty", null_input)->RowText(1).substr(0, 6),
            "notty ");

  PtyOptions piped_input;
  piped_input.standard_input = Stream::kPipe;
  EXPECT_EQ(Shell("cat; echo done", piped_input)->RowText(1).substr(0, 5), "done ");

  PtyOptions piped_output;
  piped_output.standard_output = Stream::kPipe;
  piped_output.standard_error = Stream::kPipe;
  const auto terminal =
      Shell("echo out; echo err >&2; test -t 0 && echo input-is-tty >&2", piped_output);
  EXPECT_EQ(terminal->CapturedOutput(), "out\n");
  EXPECT_EQ(terminal->CapturedError(), "err\ninput-is-tty\n");
  EXPECT_EQ(terminal->BytesReceived(), 0u);
}

TEST(PtyTerminalChild, AProgramThatCannotRunThrows) {
  EXPECT_THROW(PtyTerminal("/nonexistent/program", {}), std::runtime_error);
}

TEST(PtyTerminalChild, DestructorEndsARunningChild) {
  pid_t pid = 0;
  {
    PtyTerminal terminal("/bin/sleep", {"1000"});
    pid = terminal.Pid();
    EXPECT_TRUE(terminal.Running());
  }
  EXPECT_EQ(kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

TEST(PtyTerminalChild, WaitForGivesUpOnAConditionThatNeverHolds) {
  PtyTerminal running("/bin/sleep", {"1000"});
  EXPECT_FALSE(running.WaitFor([] { return false; }, Milliseconds{100}));
  // Once the child has ended and its output is in, there is nothing to wait for.
  PtyTerminal ended("/bin/sh", {"-c", "exit 0"});
  EXPECT_FALSE(ended.WaitFor([] { return false; }));
  EXPECT_EQ(ended.WaitForExit(Milliseconds{0}), ChildExit::Status(0));
}

TEST(PtyTerminalKeys, RawModeProgramGetsTheBytesAndGivesTheTerminalBack) {
  const auto terminal = StartProbe();
  EXPECT_FALSE(terminal->CursorState().visible);
  const termios raw = terminal->Termios();
  EXPECT_EQ(raw.c_lflag & ICANON, 0u);
  EXPECT_NE(TermiosDifferences(terminal->InitialTermios(), raw), "");

  ASSERT_TRUE(Typed(*terminal, "ab\x1b[A\r\x03"));
  EXPECT_TRUE(Shows(*terminal, "<61><62><1b><5b><41><0d><03>")) << terminal->Dump();
  EXPECT_TRUE(terminal->WaitForInputRead()) << "waited for the probe to read every key";
  EXPECT_EQ(terminal->PendingInput(), 0);

  ASSERT_TRUE(Typed(*terminal, "q"));
  EXPECT_EQ(terminal->WaitForExit(), ChildExit::Status(0));
  EXPECT_EQ(TermiosDifferences(terminal->InitialTermios(), terminal->Termios()), "");
  EXPECT_TRUE(terminal->CursorState().visible);
}

TEST(PtyTerminalKeys, TermiosAfterTheEndIsWhatTheChildLeft) {
  const auto terminal = StartProbe();
  ASSERT_TRUE(Typed(*terminal, "x"));
  EXPECT_EQ(terminal->WaitForExit(), ChildExit::Status(3));
  EXPECT_EQ(terminal->Termios().c_lflag & ICANON, 0u);
}

TEST(PtyTerminalKeys, KeysTypedAheadMeetTheCookedLineDiscipline) {
  PtyOptions options;
  options.typed_ahead = "abc\r";
  PtyTerminal terminal("/bin/sh", {"-c", "read line; echo \"got $line.\""}, options);
  EXPECT_EQ(terminal.WaitForExit(), ChildExit::Status(0));
  // Echoed by the line discipline, then read as a line.
  EXPECT_EQ(terminal.RowText(1).substr(0, 4), "abc ");
  EXPECT_EQ(terminal.RowText(2).substr(0, 9), "got abc. ");
}

TEST(PtyTerminalKeys, UnreadInputIsCounted) {
  // sleep never reads; in canonical mode the kernel counts complete lines.
  PtyTerminal terminal("/bin/sleep", {"1000"});
  ASSERT_TRUE(Typed(terminal, "abc\n"));
  EXPECT_TRUE(terminal.WaitFor([&] { return terminal.PendingInput() == 4; }))
      << "waited for the line to be counted; " << terminal.PendingInput() << " bytes pending";
  EXPECT_FALSE(terminal.WaitForInputRead(Milliseconds{50}));
}

TEST(PtyTerminalKeys, QueriesAreAnswered) {
  const auto terminal = StartProbe();
  ASSERT_TRUE(Typed(*terminal, "d"));
  // The probe shows libvterm's reply to ESC [ c: ESC [ ? ...
  EXPECT_TRUE(Shows(*terminal, "<1b><5b><3f>")) << terminal->Dump();
}

TEST(PtyTerminalKeys, ResizeReachesTheChild) {
  const auto terminal = StartProbe();
  EXPECT_TRUE(Shows(*terminal, "size 25x80"));
  terminal->Resize(20, 60);
  EXPECT_EQ(terminal->Rows(), 20);
  EXPECT_EQ(terminal->Columns(), 60);
  EXPECT_TRUE(Shows(*terminal, "size 20x60")) << terminal->Dump();
}

TEST(PtyTerminalKeys, ClosingTheMasterHangsTheChildUp) {
  const auto terminal = StartProbe();
  terminal->CloseMaster();
  EXPECT_FALSE(terminal->MasterOpen());
  EXPECT_EQ(terminal->WaitForExit(), ChildExit::Signal(SIGHUP));
}

}  // namespace
}  // namespace adq::e2e
