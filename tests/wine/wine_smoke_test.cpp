// adq.exe under Wine in a pseudo-terminal. Wine's console turns the page's
// cells into escape sequences and typed sequences into key events, so this
// runs the Windows console end to end: drawing, keys, F10 and the ending,
// started from cmd (a console shared with it) and alone on a console of its
// own, in a window large enough and in one too small for the page.
#include <gtest/gtest.h>
#include <termios.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/console_core.h"
#include "questionnaire/questionnaire.h"
#include "questionnaire/screens/screens.h"
#include "testing/memory_console.h"
#include "testing/pty_terminal.h"
#include "tests/wine/wine_start.h"

namespace adq {
namespace {

using pty::ChildExit;
using pty::PtyTerminal;

using wine::StartUnderWine;

// Every wait's bound. The prefix is set up by the fixture (wine_prefix.sh),
// so a program starts in a second or two even on a loaded machine.
constexpr PtyTerminal::Milliseconds kWait = PtyTerminal::kDefaultTimeout;
// How long a window that must stay open is watched for closing.
constexpr PtyTerminal::Milliseconds kStaysOpenFor{1500};

// A key as typed into the terminal, as the questionnaire gets it, and as
// console_keys.exe presses it (tests/windows/console_keys.cpp), where it
// can.
struct Typed {
  const char* bytes;
  Key key;
  const char* pressed = nullptr;
};
const Typed kEnter{"\r", Key(1, kEnterKey)};
const Typed kYes{"Y", "Y", "Y"};
const Typed kNo{"n", "n", "n"};
const Typed kUp{"\x1b[A", ScanKey(72)};
const Typed kF1{"\x1bOP", ScanKey(59)};
const Typed kCtrlC{"\x03", "\x03"};
const Typed kF10{"\x1b[21~", ScanKey(kScanF10), "f10"};

// Alone on its console (on Windows a window of its own, which closes with
// the process), adq.exe says in the console's title that a key closes it.
constexpr std::string_view kClosingTitle =
    "\x1b]0;adq - press any key to close\x07";  // OSC 0, as Wine sets a title

// A key held down: more presses than adq's key queue takes in, so that some
// are still in the console's input when the questionnaire ends.
const std::string kHeldKey(2 * ConsoleCore::kKeyQueueCapacity, 'x');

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
      const pty::ScreenCell got = terminal.Cell(row, column);
      const int foreground = got.foreground == pty::kDefaultColor ? kLightGrey : got.foreground;
      const bool same =
          got.cp437 == want.character && (want.character == ' ' || foreground == want.foreground);
      if (same) continue;
      if (differing++ < 10) {
        out += "row " + std::to_string(row) + ", column " + std::to_string(column) +
               ": expected code " + std::to_string(want.character) + " in " +
               std::to_string(want.foreground) + ", shown code " + std::to_string(got.cp437) +
               " in " + std::to_string(got.foreground) + "\n";
      }
    }
  }
  if (differing > 10) out += "... " + std::to_string(differing) + " cells differ in all\n";
  return out;
}

// A path of this machine as Wine's programs know it.
std::string WindowsPath(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return "Z:" + path;
}

// How adq.exe is started: by console_window.exe, which shares its console
// with it as a prompt does, in a window of the size given, changed by the
// steps given (tests/windows/console_window.cpp); from cmd itself; or alone,
// as Wine starts a program in a terminal (its console is then adq's alone,
// as a double-click's window is on Windows).
std::vector<std::string> InConsoleWindow(const std::string& size,
                                         const std::vector<std::string>& steps = {}) {
  std::vector<std::string> arguments = {ADQ_CONSOLE_WINDOW_EXE, size};
  arguments.insert(arguments.end(), steps.begin(), steps.end());
  arguments.push_back(WindowsPath(ADQ_EXE));
  return arguments;
}
// Wine's cmd ends on Ctrl+C, which reaches every process on the terminal:
// no test started this way types it.
std::vector<std::string> FromCmd() { return {"cmd", "/c", WindowsPath(ADQ_EXE)}; }
std::vector<std::string> Alone() { return {ADQ_EXE}; }

// What adq.exe draws first, whatever the window: the page or the notice.
bool DrewSomething(PtyTerminal& terminal) {
  return terminal.Cell(1, 1).code_point == U'╔' || terminal.RowText(1).starts_with("adq needs");
}

class WineAdq : public ::testing::Test {
 protected:
  // What `wine` is given: a console of 80x25 shared with another program
  // unless a test says otherwise.
  virtual std::vector<std::string> WineArguments() const { return InConsoleWindow("80x25"); }

  void SetUp() override { terminal_ = StartUnderWine(WineArguments(), {}, DrewSomething); }
  void TearDown() override {
    if (terminal_->Running()) {
      terminal_->Kill(SIGKILL);
      terminal_->WaitFor([&] { return terminal_->Exit().has_value(); }, kWait);
    }
  }

  // Waits until the terminal shows the page the keys typed so far lead to.
  // A state that can only be wrong ends the wait at once: adq.exe ended, or
  // waiting for a key to close, where the questionnaire goes on; or `wrong`,
  // the page a fault would leave instead, shown whole.
  ::testing::AssertionResult ShowsExpectedPage(const MemoryConsole* wrong = nullptr) {
    expected_ = Expected(keys_);
    const auto shown = [&] { return Differences(expected_->console, *terminal_).empty(); };
    const auto ended = [&] {
      return expected_->status != 0 &&
             (!terminal_->Running() ||
              terminal_->ByteLog().find(kClosingTitle) != std::string::npos);
    };
    const auto wrong_shown = [&] {
      return wrong != nullptr && Differences(*wrong, *terminal_).empty();
    };
    terminal_->WaitFor([&] { return shown() || ended() || wrong_shown(); }, kWait);
    if (shown()) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    if (ended()) {
      failure << "adq.exe " << (terminal_->Running() ? "waits to close" : "has ended") << " where "
              << keys_.size() << " keys lead to a page that waits for a key";
    } else if (wrong_shown()) {
      failure << "the terminal shows the wrong page, not the one " << keys_.size()
              << " keys lead to";
    } else {
      failure << "waited " << kWait.count() << " ms for the page " << keys_.size()
              << " keys lead to";
    }
    return failure << "; it differs:\n"
                   << Differences(expected_->console, *terminal_) << terminal_->Dump();
  }
  // Wine's console takes the terminal out of cooked mode only once adq
  // first waits for a key, a moment after the page is drawn; keys typed
  // before then would be echoed.
  ::testing::AssertionResult ShowsFirstPage() {
    if (auto shown = ShowsExpectedPage(); !shown) return shown;
    return TakesKeys();
  }
  ::testing::AssertionResult TakesKeys() {
    // No output comes with the change to wake WaitFor: poll.
    const auto deadline = PtyTerminal::Clock::now() + kWait;
    while ((terminal_->Termios().c_lflag & (ECHO | ICANON)) != 0) {
      if (PtyTerminal::Clock::now() > deadline) {
        return ::testing::AssertionFailure()
               << "waited " << kWait.count()
               << " ms for Wine's console to take the terminal out of cooked mode";
      }
      terminal_->Pump(std::chrono::milliseconds(20));
    }
    return ::testing::AssertionSuccess();
  }

  // Wine's console may still be writing when adq.exe has gone, and it
  // holds the terminal a moment longer, so the harness's WaitForExit would
  // wait out its whole bound: wait for the exit itself, then for the
  // ending's last output, the cursor shown again.
  ::testing::AssertionResult EndsWithStatus(int status) {
    if (!terminal_->WaitFor([&] { return terminal_->Exit().has_value(); }, kWait)) {
      return ::testing::AssertionFailure()
             << "waited " << kWait.count() << " ms for adq.exe to end\n"
             << terminal_->Dump();
    }
    if (!terminal_->WaitFor([&] { return terminal_->CursorState().visible; }, kWait)) {
      return ::testing::AssertionFailure()
             << "adq.exe ended (" << *terminal_->Exit() << "); waited " << kWait.count()
             << " ms for the cursor to be shown again\n"
             << terminal_->Dump();
    }
    if (terminal_->Exit() != ChildExit::Status(status)) {
      return ::testing::AssertionFailure()
             << "adq.exe ended with " << *terminal_->Exit() << ", not status " << status << "\n"
             << terminal_->Dump();
    }
    return ::testing::AssertionSuccess();
  }

  ::testing::AssertionResult Type(const Typed& typed) {
    keys_.push_back(typed.key);
    if (!terminal_->Send(typed.bytes))
      return ::testing::AssertionFailure() << "cannot type " << typed.bytes;
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult Answer(const Typed& typed) {
    if (auto typed_ok = Type(typed); !typed_ok) return typed_ok;
    return ShowsExpectedPage();
  }
  // Key events written straight into adq.exe's console, as console_keys.exe
  // names them (tests/windows/console_keys.cpp), "+n" pressing n, "-n"
  // releasing it; the events a terminal cannot type into Wine's console.
  static ::testing::AssertionResult PressInTheConsole(const std::vector<std::string>& events) {
    pty::PtyOptions options;
    options.standard_input = pty::Stream::kNull;
    options.standard_output = pty::Stream::kPipe;
    options.standard_error = pty::Stream::kPipe;
    std::vector<std::string> arguments = {ADQ_CONSOLE_KEYS_EXE, "adq.exe"};
    arguments.insert(arguments.end(), events.begin(), events.end());
    const auto keys = StartUnderWine(arguments, options, [](PtyTerminal&) { return false; });
    if (!keys->WaitFor([&] { return keys->Exit().has_value(); }, kWait)) {
      return ::testing::AssertionFailure()
             << "waited " << kWait.count() << " ms for console_keys.exe to end";
    }
    if (keys->Exit() == ChildExit::Status(0)) return ::testing::AssertionSuccess();
    keys->WaitFor([&] { return keys->CapturedError().find('\n') != std::string::npos; }, kWait);
    return ::testing::AssertionFailure()
           << "console_keys.exe ended with " << *keys->Exit() << ": " << keys->CapturedError();
  }

  std::unique_ptr<PtyTerminal> terminal_;
  std::vector<Key> keys_;
  std::unique_ptr<ExpectedRun> expected_;
};

TEST_F(WineAdq, AnswersScreensAndEndsOnF10WithThePageStanding) {
  ASSERT_TRUE(ShowsFirstPage());
  const pty::ScreenCell corner = terminal_->Cell(1, 1);
  EXPECT_EQ(corner.code_point, U'╔');
  EXPECT_EQ(corner.foreground, kBrightWhite);
  EXPECT_EQ(corner.background, kBlue);

  // Ctrl+C is a key like any other: the next Enter still moves on.
  ASSERT_TRUE(Type(kCtrlC));
  ASSERT_TRUE(Answer(kEnter));
  EXPECT_NE(terminal_->RowText(24).find("Press [Enter] to continue"), std::string::npos)
      << terminal_->Dump();

  // Keys without an answer move nothing: the next Enter goes one screen on.
  ASSERT_TRUE(Type(kUp));
  ASSERT_TRUE(Type(kF1));
  ASSERT_TRUE(Answer(kEnter));
  EXPECT_EQ(terminal_->TextAt(1, 5, static_cast<int>(TitleStrip().size())),
            std::string(TitleStrip()));

  ASSERT_TRUE(Answer(kYes));
  ASSERT_TRUE(Answer(kNo));
  ASSERT_TRUE(Answer(kEnter));

  ASSERT_TRUE(Type(kF10));
  EXPECT_TRUE(EndsWithStatus(0));
  EXPECT_EQ(Differences(expected_->console, *terminal_), "") << terminal_->Dump();
  EXPECT_EQ(terminal_->CursorState(), (pty::Cursor{24, 1, true}));
}

// Y held down on criterion 19, pressed once and repeating, in one read and
// in the next: it answers once. Were its repeats answers, criterion 20 and
// the result would go by unseen.
TEST_F(WineAdq, AKeyHeldDownAnswersOnce) {
  ASSERT_TRUE(ShowsFirstPage());
  ASSERT_TRUE(Answer(kEnter));
  ASSERT_TRUE(Answer(kEnter));
  for (int number = 1; number < kCriterionCount - 1; ++number) ASSERT_TRUE(Answer(kNo));
  keys_.push_back(kYes.key);
  ASSERT_TRUE(PressInTheConsole({"+Y", "+Y", "+Y"}));
  ASSERT_TRUE(ShowsExpectedPage());
  ASSERT_TRUE(PressInTheConsole({"+Y", "+Y", "-Y"}));
  ASSERT_TRUE(Answer(kNo));
  EXPECT_TRUE(EndsWithStatus(0));
  EXPECT_EQ(Differences(expected_->console, *terminal_), "") << terminal_->Dump();
}

TEST_F(WineAdq, TwentyAnswersEndOnTheResultScreen) {
  ASSERT_TRUE(ShowsFirstPage());
  ASSERT_TRUE(Answer(kEnter));
  ASSERT_TRUE(Answer(kEnter));
  for (int number = 1; number < kCriterionCount; ++number)
    ASSERT_TRUE(Answer(number % 3 == 0 ? kNo : kYes));
  ASSERT_TRUE(Type(kYes));
  EXPECT_TRUE(EndsWithStatus(0));
  ASSERT_TRUE(ShowsExpectedPage());
  EXPECT_EQ(expected_->status, 0);
  EXPECT_EQ(terminal_->CursorState(), (pty::Cursor{24, 1, true}));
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
  EXPECT_TRUE(EndsWithStatus(0));
  EXPECT_TRUE(ShowsExpectedPage());
  EXPECT_EQ(expected_->status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    F10, WineAdqAbort,
    ::testing::Values(AbortForm{"F10", kF10},
                      AbortForm{"ShiftF10", {"\x1b[21;2~", ScanKey(kScanShiftF10)}},
                      AbortForm{"CtrlF10", {"\x1b[21;5~", ScanKey(kScanCtrlF10)}},
                      AbortForm{"AltF10", {"\x1b[21;3~", ScanKey(kScanAltF10)}}),
    [](const ::testing::TestParamInfo<AbortForm>& info) { return std::string(info.param.name); });

// The keys that bring the questionnaire to an end, after the first page.
struct Ending {
  const char* name;
  std::vector<Typed> keys;
};
void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

std::vector<Typed> WholeRun() {
  std::vector<Typed> keys = {kEnter, kEnter};
  for (int number = 1; number <= kCriterionCount; ++number) keys.push_back(number % 2 ? kYes : kNo);
  return keys;
}

// The first page, then the ending's keys, each but the last waited for.
class WineAdqEnding : public WineAdq, public ::testing::WithParamInterface<Ending> {
 protected:
  ::testing::AssertionResult ReachTheEnd() {
    if (auto shown = ShowsFirstPage(); !shown) return shown;
    const std::vector<Typed>& keys = GetParam().keys;
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
      if (auto answered = Answer(keys[i]); !answered) return answered;
    }
    return Type(keys.back());
  }
};

// Alone on its console: after the result and after F10 the last screen
// stays, the console's title says that a key closes it, and a key does.
class WineAdqAlone : public WineAdqEnding {
 protected:
  std::vector<std::string> WineArguments() const override { return Alone(); }

  ::testing::AssertionResult ShowsTheClosingTitle() {
    const auto titled = [&] {
      return terminal_->ByteLog().find(kClosingTitle) != std::string::npos;
    };
    if (terminal_->WaitFor(titled, kWait)) return ::testing::AssertionSuccess();
    if (!terminal_->Running()) {
      return ::testing::AssertionFailure() << "adq.exe ended with no closing title\n"
                                           << terminal_->Dump();
    }
    return ::testing::AssertionFailure()
           << "waited " << kWait.count() << " ms for the closing title; adq.exe runs\n"
           << terminal_->Dump();
  }
  // Under the closing title: watched for a while, adq.exe neither ends nor
  // gives the title back.
  ::testing::AssertionResult StaysOpen() {
    const auto closed = [&] {
      const std::string& log = terminal_->ByteLog();
      return !terminal_->Running() ||
             log.compare(log.rfind("\x1b]0;"), kClosingTitle.size(), kClosingTitle) != 0;
    };
    if (!terminal_->WaitFor(closed, kStaysOpenFor)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the window closed with no key pressed; adq.exe "
                                         << (terminal_->Running() ? "runs" : "has ended") << "\n"
                                         << terminal_->Dump();
  }
};

TEST_P(WineAdqAlone, KeepsTheLastScreenUntilAKeyIsPressed) {
  ASSERT_TRUE(ReachTheEnd());

  ASSERT_TRUE(ShowsTheClosingTitle());
  EXPECT_TRUE(terminal_->Running());
  ASSERT_TRUE(ShowsExpectedPage());
  EXPECT_EQ(expected_->status, 0) << "the in-memory console did not end";
  EXPECT_EQ(terminal_->CursorState(), (pty::Cursor{24, 1, true}));

  // A key's release alone, and Shift alone, are no key pressed.
  ASSERT_TRUE(PressInTheConsole({"-x", "+shift"}));
  ASSERT_TRUE(StaysOpen());

  ASSERT_TRUE(terminal_->Send("x"));
  EXPECT_TRUE(EndsWithStatus(0));
  // Nothing was drawn on the page, and the title is the console's own
  // again: Wine's console starts untitled, so the title given back is empty.
  EXPECT_EQ(Differences(expected_->console, *terminal_), "") << terminal_->Dump();
  EXPECT_EQ(terminal_->CursorState(), (pty::Cursor{24, 1, true}));
  const std::string& log = terminal_->ByteLog();
  EXPECT_EQ(log.substr(log.rfind("\x1b]0;"), 5), "\x1b]0;\x07");
}

// The ending's key and a key held down after it, in one write: the presses
// adq.exe has not taken in by the end are no answer to the closing title.
TEST_P(WineAdqAlone, KeysTypedBeforeTheEndDoNotCloseIt) {
  const std::vector<Typed>& keys = GetParam().keys;
  ASSERT_TRUE(ShowsFirstPage());
  for (std::size_t i = 0; i + 1 < keys.size(); ++i) ASSERT_TRUE(Answer(keys[i]));
  keys_.push_back(keys.back().key);
  ASSERT_TRUE(terminal_->Send(keys.back().bytes + kHeldKey));

  ASSERT_TRUE(ShowsTheClosingTitle());
  ASSERT_TRUE(StaysOpen());
  ASSERT_TRUE(ShowsExpectedPage());
  ASSERT_TRUE(terminal_->Send("x"));
  EXPECT_TRUE(EndsWithStatus(0));
}

// The ending's key held down past the keyboard's repeat delay: it goes on
// repeating after the end, key-downs with no release between, and none of
// them closes the window (were one to, the result would be gone the moment
// it showed); released and pressed anew, it does.
TEST_P(WineAdqAlone, AKeyHeldThroughTheEndClosesItOnlyWhenPressedAgain) {
  const std::vector<Typed>& keys = GetParam().keys;
  const std::string down = std::string("+") + keys.back().pressed;
  const std::string up = std::string("-") + keys.back().pressed;
  ASSERT_TRUE(ShowsFirstPage());
  for (std::size_t i = 0; i + 1 < keys.size(); ++i) ASSERT_TRUE(Answer(keys[i]));
  keys_.push_back(keys.back().key);
  ASSERT_TRUE(PressInTheConsole({down}));

  ASSERT_TRUE(ShowsTheClosingTitle());
  ASSERT_TRUE(PressInTheConsole({down, down, down}));
  ASSERT_TRUE(StaysOpen());
  ASSERT_TRUE(ShowsExpectedPage());
  ASSERT_TRUE(PressInTheConsole({up, down}));
  EXPECT_TRUE(EndsWithStatus(0));
}

const Ending kEndings[] = {
    {"F10OnTheCredits", {kF10}},
    {"F10OnACriterion", {kEnter, kEnter, kYes, kNo, kF10}},
    {"TheResult", WholeRun()},
};
std::string EndingName(const ::testing::TestParamInfo<Ending>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Endings, WineAdqAlone, ::testing::ValuesIn(kEndings), EndingName);

// Started from cmd, which shares its console and stays after adq, it ends at
// once, the title untouched.
class WineAdqFromCmd : public WineAdqEnding {
 protected:
  std::vector<std::string> WineArguments() const override { return FromCmd(); }
};

TEST_P(WineAdqFromCmd, EndsAtOnce) {
  ASSERT_TRUE(ReachTheEnd());
  EXPECT_TRUE(EndsWithStatus(0));
  EXPECT_TRUE(ShowsExpectedPage());
  EXPECT_EQ(terminal_->CursorState(), (pty::Cursor{24, 1, true}));
  EXPECT_EQ(terminal_->ByteLog().find(kClosingTitle), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Endings, WineAdqFromCmd, ::testing::ValuesIn(kEndings), EndingName);

// In a console window of 60x20 the notice stands in place of the page, its
// lines broken to 59 columns, in the console's own colours; keys answer
// nothing, F10 still ends, and the notice stays with the cursor below it.
const std::string kNotice60x20[] = {
    "adq needs a console window of at least 80x25; this one is",
    "60x20.",
    "Make the window larger, or press F10 to end.",
};

class WineAdqSmallWindow : public WineAdq {
 protected:
  std::vector<std::string> WineArguments() const override { return InConsoleWindow("60x20"); }

  // The notice's lines, and every other cell of the window blank.
  std::string NoticeDifferences() const {
    std::string out;
    for (int row = 1; row <= 20; ++row) {
      const std::string want = row <= 3 ? kNotice60x20[row - 1] : "";
      const std::string got = terminal_->TextAt(row, 1, 60);
      if (got != want + std::string(60 - want.size(), ' '))
        out += "row " + std::to_string(row) + ": " + got + "\n";
    }
    return out;
  }
};

TEST_F(WineAdqSmallWindow, ShowsTheNoticeAndEndsOnF10) {
  ASSERT_TRUE(terminal_->WaitFor([&] { return NoticeDifferences().empty(); }, kWait))
      << "waited " << kWait.count() << " ms for the notice; the rows that differ:\n"
      << NoticeDifferences() << terminal_->Dump();
  ASSERT_TRUE(TakesKeys());
  EXPECT_EQ(terminal_->Cell(1, 1).foreground, pty::kDefaultColor);
  EXPECT_EQ(terminal_->Cell(1, 1).background, pty::kDefaultColor);
  ASSERT_TRUE(Type(kYes));
  ASSERT_TRUE(Type(kEnter));
  ASSERT_TRUE(Type(kF10));
  EXPECT_TRUE(EndsWithStatus(0));
  EXPECT_EQ(NoticeDifferences(), "") << terminal_->Dump();
  EXPECT_EQ(terminal_->CursorState(), (pty::Cursor{4, 1, true}));
}

// The window resized while adq.exe runs, by console_window.exe's steps.
// console_window.exe's title once it has taken its last step.
constexpr std::string_view kStepsDone = "\x1b]0;console_window: steps done\x07";

struct Resizing {
  const char* name;
  const char* start;
  std::vector<std::string> steps;
};
void PrintTo(const Resizing& resizing, std::ostream* out) { *out << resizing.name; }
std::string ResizingName(const ::testing::TestParamInfo<Resizing>& info) { return info.param.name; }

// The keys the steps type, as the questionnaire gets them.
std::vector<Key> TypedKeys(const std::vector<std::string>& steps) {
  std::vector<Key> keys;
  for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
    if (steps[i] != "--type") continue;
    const std::string& text = steps[++i];
    for (std::size_t at = 0; at < text.size(); ++at) {
      const bool enter = text.compare(at, 2, "\\r") == 0;
      keys.push_back(enter ? Key(1, kEnterKey) : Key(1, text[at]));
      if (enter) ++at;
    }
  }
  return keys;
}

class WineAdqResizedWindow : public WineAdq, public ::testing::WithParamInterface<Resizing> {
 protected:
  std::vector<std::string> WineArguments() const override {
    return InConsoleWindow(GetParam().start, GetParam().steps);
  }
  // Until console_window.exe is through its steps the page may stand as it
  // was before them.
  ::testing::AssertionResult TakesItsSteps() {
    const auto stepped = [&] { return terminal_->ByteLog().find(kStepsDone) != std::string::npos; };
    if (terminal_->WaitFor(stepped, kWait)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "waited " << kWait.count() << " ms for console_window.exe's steps\n"
           << terminal_->Dump();
  }
  // The page the typed keys lead to when `counted`, or else the first page;
  // the other of the two, shown whole, fails at once.
  ::testing::AssertionResult ShowsThePageWithTheTypedKeys(bool counted) {
    const std::vector<Key> typed = TypedKeys(GetParam().steps);
    if (counted) keys_ = typed;
    const std::unique_ptr<ExpectedRun> wrong = Expected(counted ? std::vector<Key>{} : typed);
    if (auto shown = ShowsExpectedPage(&wrong->console); !shown) return shown;
    return TakesKeys();
  }
};

// The window made large enough again: the page comes back whole, as the
// keys typed under the notice left it (they are dropped), and answers again.
TEST_P(WineAdqResizedWindow, ShowsThePageWholeOnceItFitsWithTheKeysTypedMeanwhileDropped) {
  ASSERT_TRUE(TakesItsSteps());
  // Brought back by no key: the credits, no key typed counting.
  ASSERT_TRUE(ShowsThePageWithTheTypedKeys(false));
  ASSERT_TRUE(Answer(kEnter));
  ASSERT_TRUE(Type(kF10));
  EXPECT_TRUE(EndsWithStatus(0));
  EXPECT_EQ(Differences(expected_->console, *terminal_), "") << terminal_->Dump();
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, WineAdqResizedWindow,
    ::testing::Values(
        Resizing{"StartedSmall",
                 "60x20",
                 {"--wait-for", "adq needs", "--type", "y\\r", "--drain", "--size", "80x25"}},
        Resizing{"MadeSmallerAndLargerAgain",
                 "80x25",
                 {"--wait-for", "Merriwold", "--size", "60x20", "--wait-for", "adq needs", "--type",
                  "y\\r", "--drain", "--size", "80x25"}},
        // Typed and resized at once: the keys still count at the small size.
        Resizing{"KeysJustBeforeTheWindowGrows",
                 "60x20",
                 {"--wait-for", "adq needs", "--type", "Y\\r", "--size", "80x25"}},
        // The same in one read, adq.exe held still meanwhile.
        Resizing{"KeysJustBeforeTheWindowGrowsInOneRead",
                 "60x20",
                 {"--wait-for", "adq needs", "--suspend", "--type", "Y\\r", "--size", "80x25",
                  "--resume"}},
        // Typed after the change but before the page is drawn again: typed at
        // the notice, they are dropped too.
        Resizing{"KeysJustAfterTheWindowGrows",
                 "60x20",
                 {"--wait-for", "adq needs", "--suspend", "--size", "80x25", "--type", "Y\\r",
                  "--resume"}},
        // Inside a larger buffer the window grows with no event of its size:
        // adq looks at the window while the notice stands.
        Resizing{"GrownInsideALargerBuffer",
                 "60x20",
                 {"--buffer", "80x25", "--wait-for", "adq needs", "--type", "y\\r", "--drain",
                  "--window", "80x25"}},
        // With no event, keys read with the shrinking are taken at the
        // size it leaves.
        Resizing{"KeysJustAfterTheWindowShrinksInsideALargerBuffer",
                 "80x25",
                 {"--wait-for", "Merriwold", "--suspend", "--window", "60x20", "--type", "\\r",
                  "--resume", "--wait-for", "adq needs", "--window", "80x25"}},
        // With no event, keys read with the growth came at the notice.
        Resizing{"KeysJustAfterTheWindowGrowsInsideALargerBuffer",
                 "60x20",
                 {"--buffer", "80x25", "--wait-for", "adq needs", "--suspend", "--window", "80x25",
                  "--type", "Y\\r", "--resume"}}),
    ResizingName);

// Keys typed on the page just before the window shrinks, read with the
// change, count at the size they were typed at; so do they when more events
// wait than adq.exe looks at in one go (64), the change's event beyond them.
class WineAdqShrunkWindow : public WineAdqResizedWindow {};

TEST_P(WineAdqShrunkWindow, KeysTypedBeforeItShrankCount) {
  ASSERT_TRUE(TakesItsSteps());
  ASSERT_TRUE(ShowsThePageWithTheTypedKeys(true));
  ASSERT_TRUE(Answer(kYes));
  ASSERT_TRUE(Type(kF10));
  EXPECT_TRUE(EndsWithStatus(0));
  EXPECT_EQ(Differences(expected_->console, *terminal_), "") << terminal_->Dump();
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, WineAdqShrunkWindow,
    ::testing::Values(
        Resizing{"KeysJustBeforeTheWindowShrinks",
                 "80x25",
                 {"--wait-for", "Merriwold", "--suspend", "--type", "\\r\\r", "--size", "60x20",
                  "--resume", "--wait-for", "adq needs", "--size", "80x25"}},
        Resizing{"MoreEventsThanOneLookTakes",
                 "80x25",
                 {"--wait-for", "Merriwold", "--suspend", "--type", std::string(31, 'x') + "\\r\\r",
                  "--size", "60x20", "--resume", "--wait-for", "adq needs", "--size", "80x25"}}),
    ResizingName);

TEST(WineAdqWithoutConsole, SaysSoAndExitsWithStatusOne) {
  pty::PtyOptions options;
  options.standard_input = pty::Stream::kNull;
  options.standard_output = pty::Stream::kPipe;
  options.standard_error = pty::Stream::kPipe;
  const auto started = StartUnderWine({ADQ_EXE}, options, [](PtyTerminal&) { return false; });
  PtyTerminal& terminal = *started;
  EXPECT_EQ(terminal.WaitForExit(kWait), ChildExit::Status(1))
      << "waited " << kWait.count() << " ms for the end";
  EXPECT_NE(terminal.CapturedError().find("console"), std::string::npos)
      << terminal.CapturedError();
  EXPECT_EQ(terminal.CapturedOutput(), "");
}

// A stand-in for wine that refuses to start the program as Wine's start.exe
// does the first REFUSALS times it is run, and then acts as the program:
//   sh -c kStandIn sh COUNT_FILE REFUSALS PROGRAM
constexpr char kStandIn[] = R"(
count=$(cat "$1" 2>/dev/null || echo 0)
echo $((count + 1)) > "$1"
if [ "$count" -lt "$2" ]; then
  echo "Application could not be started, or no application associated with the specified file."
  echo "ShellExecuteEx failed: Internal error."
  exit 1
fi
eval "$3")";

TEST(WineStart, OnlyAStartWineRefusedIsTriedAgainAndAtMostTwice) {
  struct StartCase {
    const char* name;
    int refusals;
    const char* program;
    int starts;
    bool drew;
  };
  const StartCase cases[] = {
      {"started at once", 0, "echo drawn; sleep 10", 1, true},
      {"refused once", 1, "echo drawn; sleep 10", 2, true},
      {"refused twice", 2, "echo drawn; sleep 10", 3, true},
      {"refused three times", 3, "echo drawn; sleep 10", 3, false},
      {"the program's own failure", 0, "echo 'adq: cannot read the input'; exit 1", 1, false},
      {"the same words once it drew", 0, "echo drawn; echo 'Application could not be started'", 1,
       true},
  };
  const std::string count_file = ::testing::TempDir() + "wine_start_count";
  const auto drew = [](PtyTerminal& terminal) {
    return terminal.ScreenText().find("drawn") != std::string::npos;
  };
  for (const StartCase& c : cases) {
    std::remove(count_file.c_str());
    const auto terminal = wine::StartRetried(
        "/bin/sh", {"-c", kStandIn, "sh", count_file, std::to_string(c.refusals), c.program}, {},
        drew);
    std::ifstream count(count_file);
    int starts = 0;
    count >> starts;
    EXPECT_EQ(starts, c.starts) << c.name;
    EXPECT_EQ(drew(*terminal), c.drew) << c.name << "\n" << terminal->Dump();
  }
  std::remove(count_file.c_str());
}

// The cross-built test of the console's colour table, in a console of
// Wine's (it skips where there is none): the take-over and the giving back
// leave the window as it was. Wine keeps no colour table written to it, so
// the table itself is read back only on Windows. The console comes from the
// terminal on standard input; its report goes to a pipe, read whole once it
// has ended, rather than through Wine's drawing of the console, which may
// still be under way when it ends.
TEST(WineConsoleColors, TheTableIsReadBackInAConsole) {
  pty::PtyOptions options;
  options.standard_output = pty::Stream::kPipe;
  options.standard_error = pty::Stream::kPipe;
  const auto started =
      StartUnderWine({ADQ_PALETTE_TESTS_EXE, "--gtest_color=no"}, options, [](PtyTerminal& t) {
        return t.CapturedOutput().find("[==========] Running") != std::string::npos;
      });
  PtyTerminal& terminal = *started;
  // GoogleTest's last line, passed or failed.
  const auto reported = [&] {
    const std::string& out = terminal.CapturedOutput();
    return terminal.Exit().has_value() && (out.find("[  PASSED  ] 1 test.") != std::string::npos ||
                                           out.find("FAILED TEST") != std::string::npos);
  };
  ASSERT_TRUE(terminal.WaitFor(reported, kWait))
      << "waited " << kWait.count() << " ms for the end and the report; "
      << (terminal.Exit() ? "ended" : "running") << ", it wrote:\n"
      << terminal.CapturedOutput() << terminal.CapturedError();
  EXPECT_EQ(terminal.Exit(), ChildExit::Status(0)) << terminal.CapturedOutput();
  EXPECT_NE(terminal.CapturedOutput().find("[  PASSED  ] 1 test."), std::string::npos)
      << terminal.CapturedOutput();
  EXPECT_EQ(terminal.CapturedOutput().find("SKIPPED"), std::string::npos)
      << terminal.CapturedOutput();
}

}  // namespace
}  // namespace adq
