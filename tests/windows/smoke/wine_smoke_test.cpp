// adq.exe under Wine in a pseudo-terminal. Wine's console turns the page's
// cells into escape sequences and typed sequences into key events, so this
// runs the Windows console end to end: drawing, keys, F10 and the ending.
#include <gtest/gtest.h>
#include <termios.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "testing/memory_console.h"
#include "testing/pty_terminal.h"
#include "questionnaire/questionnaire.h"
#include "questionnaire/screens/screens.h"

namespace adq {
namespace {

using e2e::ChildExit;
using e2e::PtyTerminal;

// Wine's first start in a prefix sets the prefix up, which can take a minute.
constexpr std::chrono::seconds kFirstPageTimeout{180};

// A key as typed into the terminal, and as the questionnaire gets it.
struct Typed {
  const char* bytes;
  Key key;
};
const Typed kEnter{"\r", Key(1, kEnterKey)};
const Typed kYes{"Y", "Y"};
const Typed kNo{"n", "n"};
const Typed kUp{"\x1b[A", ScanKey(72)};
const Typed kF1{"\x1bOP", ScanKey(59)};
const Typed kCtrlC{"\x03", "\x03"};
const Typed kF10{"\x1b[21~", ScanKey(kScanF10)};

// The questionnaire on the in-memory console after `keys`.
struct ExpectedRun {
  MemoryConsole console;
  int status = 0;  // 0 once it has ended, -2 while it waits for a key
};
std::unique_ptr<ExpectedRun> Expected(const std::vector<Key>& keys) {
  auto run = std::make_unique<ExpectedRun>();
  Questionnaire questionnaire(run->console);
  for (const Key& key : keys) run->console.Type(key);
  run->status = run->console.Run([&] { questionnaire.Run(); });
  return run;
}

// Characters everywhere, foregrounds where there is a character. Wine writes
// light grey as SGR 0 and then does not send the blue background again, so
// backgrounds are not compared, and the terminal's default foreground counts
// as light grey.
std::string Differences(const MemoryConsole& expected, const PtyTerminal& terminal) {
  std::string out;
  int differing = 0;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const MemoryConsole::Cell& want = expected.At(row, column);
      const e2e::ScreenCell got = terminal.Cell(row, column);
      const int foreground = got.foreground == e2e::kDefaultColor ? kLightGrey : got.foreground;
      const bool same = got.cp437 == want.character && (want.character == ' ' || foreground == want.foreground);
      if (same) continue;
      if (differing++ < 10) {
        out += "row " + std::to_string(row) + ", column " + std::to_string(column) + ": expected code " +
               std::to_string(want.character) + " in " + std::to_string(want.foreground) + ", shown code " +
               std::to_string(got.cp437) + " in " + std::to_string(got.foreground) + "\n";
      }
    }
  }
  if (differing > 10) out += "... " + std::to_string(differing) + " cells differ in all\n";
  return out;
}

class WineAdq : public ::testing::Test {
 protected:
  void SetUp() override {
    e2e::PtyOptions options;
    options.environment = {
        "WINEPREFIX=" ADQ_WINEPREFIX,
        "WINEDEBUG=-all",
        "WINEDLLOVERRIDES=mscoree,mshtml=",  // no offers to install Mono or Gecko
        "DISPLAY=",                          // never a window
    };
    terminal_ = std::make_unique<PtyTerminal>(WINE_PROGRAM, std::vector<std::string>{ADQ_EXE}, options);
  }
  void TearDown() override {
    if (terminal_->Running()) {
      terminal_->Kill(SIGKILL);
      terminal_->WaitFor([&] { return terminal_->Exit().has_value(); });
    }
  }

  // Waits until the terminal shows the page the keys typed so far lead to.
  ::testing::AssertionResult ShowsExpectedPage(PtyTerminal::Milliseconds timeout = PtyTerminal::kDefaultTimeout) {
    expected_ = Expected(keys_);
    if (terminal_->WaitFor([&] { return Differences(expected_->console, *terminal_).empty(); }, timeout)) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "after " << keys_.size() << " keys the page differs:\n"
                                         << Differences(expected_->console, *terminal_) << terminal_->Dump();
  }
  // Wine's console takes the terminal out of cooked mode only once adq
  // first waits for a key, a moment after the page is drawn; keys typed
  // before then would be echoed.
  ::testing::AssertionResult ShowsFirstPage() {
    if (auto shown = ShowsExpectedPage(std::chrono::duration_cast<PtyTerminal::Milliseconds>(kFirstPageTimeout));
        !shown) {
      return shown;
    }
    // No output comes with the change to wake WaitFor: poll.
    const auto deadline = PtyTerminal::Clock::now() + PtyTerminal::kDefaultTimeout;
    while ((terminal_->Termios().c_lflag & (ECHO | ICANON)) != 0) {
      if (PtyTerminal::Clock::now() > deadline) return ::testing::AssertionFailure() << "the terminal stays cooked";
      terminal_->Pump(std::chrono::milliseconds(20));
    }
    return ::testing::AssertionSuccess();
  }

  // Wine's server keeps the terminal open after adq.exe has gone, so the
  // harness's WaitForExit would wait out its whole timeout: wait for the
  // exit itself, then for the ending's output.
  std::optional<ChildExit> Ended() {
    if (!terminal_->WaitFor([&] { return terminal_->Exit().has_value(); })) return std::nullopt;
    terminal_->WaitFor([&] { return terminal_->CursorState().visible; });
    return terminal_->Exit();
  }

  ::testing::AssertionResult Type(const Typed& typed) {
    keys_.push_back(typed.key);
    if (!terminal_->Send(typed.bytes)) return ::testing::AssertionFailure() << "cannot type " << typed.bytes;
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult Answer(const Typed& typed) {
    if (auto typed_ok = Type(typed); !typed_ok) return typed_ok;
    return ShowsExpectedPage();
  }

  std::unique_ptr<PtyTerminal> terminal_;
  std::vector<Key> keys_;
  std::unique_ptr<ExpectedRun> expected_;
};

TEST_F(WineAdq, AnswersScreensAndEndsOnF10WithThePageStanding) {
  ASSERT_TRUE(ShowsFirstPage());
  const e2e::ScreenCell corner = terminal_->Cell(1, 1);
  EXPECT_EQ(corner.code_point, U'╔');
  EXPECT_EQ(corner.foreground, kBrightWhite);
  EXPECT_EQ(corner.background, kBlue);

  // Ctrl+C is a key like any other: the next Enter still moves on.
  ASSERT_TRUE(Type(kCtrlC));
  ASSERT_TRUE(Answer(kEnter));
  EXPECT_NE(terminal_->RowText(24).find("Press [Enter] to continue"), std::string::npos) << terminal_->Dump();

  // Keys without an answer move nothing: the next Enter goes one screen on.
  ASSERT_TRUE(Type(kUp));
  ASSERT_TRUE(Type(kF1));
  ASSERT_TRUE(Answer(kEnter));
  EXPECT_EQ(terminal_->TextAt(1, 5, static_cast<int>(TitleStrip().size())), std::string(TitleStrip()));

  ASSERT_TRUE(Answer(kYes));
  ASSERT_TRUE(Answer(kNo));
  ASSERT_TRUE(Answer(kEnter));

  ASSERT_TRUE(Type(kF10));
  EXPECT_EQ(Ended(), ChildExit::Status(0));
  EXPECT_EQ(Differences(expected_->console, *terminal_), "") << terminal_->Dump();
  EXPECT_EQ(terminal_->CursorState(), (e2e::Cursor{24, 1, true}));
}

TEST_F(WineAdq, TwentyAnswersEndOnTheResultScreen) {
  ASSERT_TRUE(ShowsFirstPage());
  ASSERT_TRUE(Answer(kEnter));
  ASSERT_TRUE(Answer(kEnter));
  for (int number = 1; number < kCriterionCount; ++number) ASSERT_TRUE(Answer(number % 3 == 0 ? kNo : kYes));
  ASSERT_TRUE(Type(kYes));
  EXPECT_EQ(Ended(), ChildExit::Status(0));
  ASSERT_TRUE(ShowsExpectedPage());
  EXPECT_EQ(expected_->status, 0);
  EXPECT_EQ(terminal_->CursorState(), (e2e::Cursor{24, 1, true}));
}

// Every form of F10 Wine's console passes on, from the first screen on.
struct AbortForm {
  const char* name;
  Typed typed;
};
void PrintTo(const AbortForm& form, std::ostream* out) { *out << form.name; }

class WineAdqAbort : public WineAdq, public ::testing::WithParamInterface<AbortForm> {};

TEST_P(WineAdqAbort, EndsWithStatusZeroOnTheCreditsScreen) {
  ASSERT_TRUE(ShowsFirstPage());
  ASSERT_TRUE(Type(GetParam().typed));
  EXPECT_EQ(Ended(), ChildExit::Status(0));
  EXPECT_TRUE(ShowsExpectedPage());
  EXPECT_EQ(expected_->status, 0);
}

INSTANTIATE_TEST_SUITE_P(F10, WineAdqAbort,
                         ::testing::Values(AbortForm{"F10", kF10},
                                           AbortForm{"ShiftF10", {"\x1b[21;2~", ScanKey(kScanShiftF10)}},
                                           AbortForm{"CtrlF10", {"\x1b[21;5~", ScanKey(kScanCtrlF10)}},
                                           AbortForm{"AltF10", {"\x1b[21;3~", ScanKey(kScanAltF10)}}),
                         [](const ::testing::TestParamInfo<AbortForm>& info) { return std::string(info.param.name); });

TEST(WineAdqWithoutConsole, SaysSoAndExitsWithStatusOne) {
  e2e::PtyOptions options;
  options.environment = {"WINEPREFIX=" ADQ_WINEPREFIX, "WINEDEBUG=-all", "WINEDLLOVERRIDES=mscoree,mshtml=",
                         "DISPLAY="};
  options.standard_input = e2e::Stream::kNull;
  options.standard_output = e2e::Stream::kPipe;
  options.standard_error = e2e::Stream::kPipe;
  PtyTerminal terminal(WINE_PROGRAM, {ADQ_EXE}, options);
  EXPECT_EQ(terminal.WaitForExit(std::chrono::duration_cast<PtyTerminal::Milliseconds>(kFirstPageTimeout)),
            ChildExit::Status(1));
  EXPECT_NE(terminal.CapturedError().find("console"), std::string::npos) << terminal.CapturedError();
  EXPECT_EQ(terminal.CapturedOutput(), "");
}

// The cross-built test of the console's colour table, in a console of
// Wine's (it skips where there is none): the take-over and the giving back
// leave the window as it was. Wine keeps no colour table written to it, so
// the table itself is read back only on Windows.
TEST(WineConsoleColours, TheTableIsReadBackInAConsole) {
  e2e::PtyOptions options;
  options.rows = 40;
  options.environment = {"WINEPREFIX=" ADQ_WINEPREFIX, "WINEDEBUG=-all", "WINEDLLOVERRIDES=mscoree,mshtml=",
                         "DISPLAY="};
  PtyTerminal terminal(WINE_PROGRAM, {ADQ_PALETTE_TESTS_EXE, "--gtest_color=no"}, options);
  ASSERT_TRUE(terminal.WaitFor([&] { return terminal.Exit().has_value(); },
                               std::chrono::duration_cast<PtyTerminal::Milliseconds>(kFirstPageTimeout)))
      << terminal.ScreenText();
  const auto passed = [&] { return terminal.ScreenText().find("[  PASSED  ] 1 test.") != std::string::npos; };
  terminal.WaitFor(passed);
  EXPECT_EQ(terminal.Exit(), ChildExit::Status(0)) << terminal.ScreenText();
  EXPECT_TRUE(passed()) << terminal.ScreenText();
  EXPECT_EQ(terminal.ScreenText().find("SKIPPED"), std::string::npos) << terminal.ScreenText();
}

}  // namespace
}  // namespace adq
