// Mouse reports, which another program may have left turned on, never
// answer, in any encoding at any column and row, nor keep the answer after
// them from counting, but where the X10 and UTF-8 forms look alike; a
// string never ended (a reply to
// another program's query, cut short) still lets F10 end adq. The replies
// themselves are among the ignored keys (adq_ignored_keys_test.cpp).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "adq_session.h"

namespace adq::e2e {
namespace {

// As wide as the X10 form reaches (a column is one byte, 32 and the column).
constexpr int kColumns = 223;
constexpr int kRows = 25;

enum class MouseEncoding { kX10, kUtf8, kUrxvt, kSgr };

struct MouseForm {
  const char* name;
  MouseEncoding encoding;
  friend void PrintTo(const MouseForm& value, std::ostream* out) { *out << value.name; }
};

// Press, release, wheel, motion with a button, and buttons whose byte in the
// X10 form is Y, y, N or n (57, 89, 46 and 78 with 32 added).
constexpr int kButtons[] = {0, 3, 64, 33, 57, 89, 46, 78};

// A value of the UTF-8 form: one character, two bytes from 128.
std::string Utf8Value(int value) {
  if (value < 0x80) return std::string(1, static_cast<char>(value));
  return {static_cast<char>(0xc0 | (value >> 6)), static_cast<char>(0x80 | (value & 0x3f))};
}

std::string MouseReport(MouseEncoding encoding, int button, int column, int row) {
  switch (encoding) {
    case MouseEncoding::kX10:
      return std::string("\x1b[M") + static_cast<char>(32 + button) +
             static_cast<char>(32 + column) + static_cast<char>(32 + row);
    case MouseEncoding::kUtf8:
      return "\x1b[M" + Utf8Value(32 + button) + Utf8Value(32 + column) + Utf8Value(32 + row);
    case MouseEncoding::kUrxvt:
      return "\x1b[" + std::to_string(32 + button) + ";" + std::to_string(column) + ";" +
             std::to_string(row) + "M";
    case MouseEncoding::kSgr:
      return "\x1b[<" + std::to_string(button) + ";" + std::to_string(column) + ";" +
             std::to_string(row) + (button == 3 ? "m" : "M");
  }
  return {};
}

// Every button at every column, on the first and the last row; grouped into
// writes of whole reports, as a terminal writes each report whole.
std::vector<std::string> ClicksEverywhere(MouseEncoding encoding) {
  constexpr std::size_t kMostPerWrite = 200;  // within one read of adq's
  std::vector<std::string> writes(1);
  for (int column = 1; column <= kColumns; ++column) {
    for (int row : {1, kRows}) {
      for (int button : kButtons) {
        const std::string report = MouseReport(encoding, button, column, row);
        if (writes.back().size() + report.size() > kMostPerWrite) writes.emplace_back();
        writes.back() += report;
      }
    }
  }
  return writes;
}

class AdqMouseReports : public ::testing::TestWithParam<MouseForm> {};

TEST_P(AdqMouseReports, AClickAtAnyColumnNeverAnswers) {
  PtyOptions options;
  options.columns = kColumns;
  AdqSession adq(options);
  ASSERT_TRUE(adq.Answer(Opening("Y")));
  PtyTerminal& terminal = adq.terminal();
  const ScreenSnapshot before = terminal.Snapshot();
  for (const std::string& clicks : ClicksEverywhere(GetParam().encoding)) {
    ASSERT_TRUE(Typed(terminal, clicks));
    ASSERT_TRUE(terminal.WaitForInputRead()) << terminal.Dump();
  }
  terminal.Pump();
  EXPECT_EQ(PageDifferences(before, terminal.Snapshot()), "") << terminal.Dump();
  ASSERT_TRUE(terminal.Running());
  // The next answer moves on by exactly one criterion.
  ASSERT_TRUE(adq.Answer("N"));
  ASSERT_TRUE(Typed(terminal, kF10));
  EXPECT_EQ(terminal.WaitForExit(), ChildExit::Status(0)) << terminal.Dump();
}

INSTANTIATE_TEST_SUITE_P(Encodings, AdqMouseReports,
                         ::testing::Values(MouseForm{"X10", MouseEncoding::kX10},
                                           MouseForm{"Utf8", MouseEncoding::kUtf8},
                                           MouseForm{"Urxvt", MouseEncoding::kUrxvt},
                                           MouseForm{"Sgr", MouseEncoding::kSgr}),
                         [](const ::testing::TestParamInfo<MouseForm>& info) {
                           return std::string(info.param.name);
                         });

// A window as wide as X10 reaches and 162 rows tall.
constexpr int kWideColumns = 223;
constexpr int kTallRows = 162;

PtyOptions LargeWindow() {
  PtyOptions options;
  options.columns = kWideColumns;
  options.rows = kTallRows;
  return options;
}

// Writes whole reports, each write within one read of adq's, and waits for
// each to be read.
::testing::AssertionResult TypedInWholeReports(PtyTerminal& terminal,
                                               const std::vector<std::string>& reports) {
  constexpr std::size_t kMostPerWrite = 200;
  std::string write;
  const auto flush = [&]() -> ::testing::AssertionResult {
    if (write.empty()) return ::testing::AssertionSuccess();
    if (auto typed = Typed(terminal, write); !typed) return typed;
    write.clear();
    if (!terminal.WaitForInputRead()) {
      return ::testing::AssertionFailure() << "waited for adq to read the reports";
    }
    return ::testing::AssertionSuccess();
  };
  for (const std::string& report : reports) {
    if (write.size() + report.size() > kMostPerWrite) {
      if (auto flushed = flush(); !flushed) return flushed;
    }
    write += report;
  }
  return flush();
}

class AdqClicksEverywhere : public ::testing::TestWithParam<MouseForm> {};

// A press at every position of the window, in the X10 and the UTF-8 forms
// (36,126 each), in twenty runs, one before each criterion's answer: none
// of them answers. Each answer is typed in the same write as a press at a
// column from 96, where the forms differ, and a row whose X10 byte is N, Y,
// n or y (46, 57, 78, 89), the bytes a UTF-8 report's row once typed: each
// answers once, and the result counts exactly the Yes answers.
TEST_P(AdqClicksEverywhere, NoneAnswersAndEachAnswerTypedWithOneCountsOnce) {
  AdqSession adq(LargeWindow());
  ASSERT_TRUE(adq.Answer(Opening()));
  PtyTerminal& terminal = adq.terminal();
  constexpr int kPositions = kWideColumns * kTallRows;
  constexpr int kRowsOfLetters[] = {46, 57, 78, 89};
  constexpr std::string_view kAnswers = "yNnY";
  std::string answers = Opening();
  int position = 0;
  for (int criterion = 0; criterion < 20; ++criterion) {
    SCOPED_TRACE("criterion " + std::to_string(criterion + 1));
    std::vector<std::string> reports;
    for (const int end = kPositions * (criterion + 1) / 20; position < end; ++position) {
      reports.push_back(
          MouseReport(GetParam().encoding, 0, position / kTallRows + 1, position % kTallRows + 1));
    }
    ASSERT_TRUE(TypedInWholeReports(terminal, reports));
    ASSERT_TRUE(AnswersTaken(terminal, answers));
    const char answer = kAnswers[static_cast<std::size_t>(criterion) % kAnswers.size()];
    const std::string click =
        MouseReport(GetParam().encoding, 0, 96 + 6 * criterion, kRowsOfLetters[criterion % 4]);
    ASSERT_TRUE(Typed(terminal, click + answer));
    answers += answer;
    ASSERT_TRUE(AnswersTaken(terminal, answers));
  }
  EXPECT_EQ(terminal.WaitForExit(), ChildExit::Status(0)) << terminal.Dump();
  EXPECT_EQ(terminal.TextAt(8, 23, 3), " 10") << terminal.Dump();
}

INSTANTIATE_TEST_SUITE_P(Encodings, AdqClicksEverywhere,
                         ::testing::Values(MouseForm{"X10", MouseEncoding::kX10},
                                           MouseForm{"Utf8", MouseEncoding::kUtf8}),
                         [](const ::testing::TestParamInfo<MouseForm>& info) {
                           return std::string(info.param.name);
                         });

// Where an X10 report's bytes hold what the UTF-8 form sends for one value,
// a byte C2-DF and then one 80-BF (a column 162-191 and a row 96-159), it
// is read so: its third value is the byte after it.
bool X10ReadAsUtf8(int column, int row) {
  return column >= 162 && column <= 191 && row >= 96 && row <= 159;
}

// Clicks at random in both forms, alone, just before an answer in the same
// write and just after one, among the answers of a whole run: the result
// counts the Yes answers typed, less the one typed in the same instant as
// an X10 click that reads as the UTF-8 form, which is lost.
TEST(AdqClicksAmongAnswers, TheResultCountsTheYesAnswersTyped) {
  for (unsigned mix = 1; mix <= 6; ++mix) {
    SCOPED_TRACE("mix " + std::to_string(mix));
    std::minstd_rand random(mix);
    const auto below = [&random](int n) { return static_cast<int>(random() % n); };
    AdqSession adq(LargeWindow());
    PtyTerminal& terminal = adq.terminal();
    ASSERT_TRUE(adq.WaitForPage());
    std::string taken;  // the answers adq takes
    int yes = 0;
    while (taken.size() < 22) {
      const MouseEncoding encoding = below(2) ? MouseEncoding::kX10 : MouseEncoding::kUtf8;
      const int column = below(kWideColumns) + 1, row = below(kTallRows) + 1;
      const std::string click = MouseReport(encoding, below(2) ? 0 : 3, column, row);
      const char answer = "yYnN\r"[below(5)];
      const bool lost = encoding == MouseEncoding::kX10 && X10ReadAsUtf8(column, row);
      std::string write;
      // A click read as the UTF-8 form waits for its third value: it comes
      // with an answer, as a click and a key pressed in the same instant.
      switch (lost ? 1 : below(3)) {
        case 0:  // a click alone
          write = click;
          break;
        case 1:  // a click, then an answer in the same write
          write = click + answer;
          if (!lost) taken += answer;
          break;
        default:  // an answer, then a click
          write = answer + click;
          taken += answer;
          break;
      }
      ASSERT_TRUE(Typed(terminal, write));
      ASSERT_TRUE(terminal.WaitForInputRead() || !terminal.Running()) << terminal.Dump();
    }
    for (const char answer : taken.substr(2)) yes += answer == 'y' || answer == 'Y';
    EXPECT_EQ(terminal.WaitForExit(), ChildExit::Status(0)) << terminal.Dump();
    EXPECT_EQ(PageDifferences(ExpectedPage(taken), terminal.Snapshot()), "") << terminal.Dump();
    // The count as the page writes it: a blank and its digits.
    const std::string count = " " + std::to_string(yes);
    EXPECT_EQ(terminal.TextAt(8, 23, static_cast<int>(count.size())), count) << terminal.Dump();
  }
}

struct UnendedString {
  const char* name;
  const char* bytes;
  bool f10_in_the_same_write;  // else once the string is read
  friend void PrintTo(const UnendedString& value, std::ostream* out) { *out << value.name; }
};

class AdqStringNeverEnded : public ::testing::TestWithParam<UnendedString> {};

TEST_P(AdqStringNeverEnded, F10AfterItEndsAdqLeavingThePage) {
  AdqSession adq;
  ASSERT_TRUE(adq.Answer(Opening("Y")));
  PtyTerminal& terminal = adq.terminal();
  const ScreenSnapshot before = terminal.Snapshot();
  if (GetParam().f10_in_the_same_write) {
    ASSERT_TRUE(Typed(terminal, std::string(GetParam().bytes) + kF10));
  } else {
    ASSERT_TRUE(Typed(terminal, GetParam().bytes));
    ASSERT_TRUE(terminal.WaitForInputRead()) << "waited for adq to read the report";
    ASSERT_TRUE(Typed(terminal, kF10));
  }
  EXPECT_EQ(terminal.WaitForExit(), ChildExit::Status(0)) << terminal.Dump();
  EXPECT_EQ(PageDifferences(before, terminal.Snapshot()), "") << terminal.Dump();
  EXPECT_EQ(TermiosDifferences(terminal.InitialTermios(), terminal.Termios()), "");
}

INSTANTIATE_TEST_SUITE_P(Strings, AdqStringNeverEnded,
                         ::testing::Values(UnendedString{"DcsThenF10", "\x1bP1$ryes", true},
                                           UnendedString{"DcsLaterF10", "\x1bP1$ryes", false},
                                           UnendedString{"OscThenF10", "\x1b]11;rgb:y", true},
                                           UnendedString{"OscLaterF10", "\x1b]11;rgb:y", false},
                                           UnendedString{"ApcLaterF10", "\x1b_Gy", false},
                                           UnendedString{"PmLaterF10", "\x1b^n", false},
                                           UnendedString{"SosLaterF10", "\x1bXY", false}),
                         [](const ::testing::TestParamInfo<UnendedString>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace adq::e2e
