// Mouse reports, which another program may have left turned on, never
// answer, in any encoding at any column, nor keep the answer after them
// from counting; a string never ended (a reply to
// another program's query, cut short) still lets F10 end adq. The replies
// themselves are among the ignored keys (adq_ignored_keys_test.cpp).
#include <gtest/gtest.h>

#include <string>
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

// From a window 163 columns wide and 97 rows tall, a press at its last
// column and row 101 in the X10 form holds bytes that UTF-8 would read as
// one character (C3 85); the answer typed with it in the same write still
// answers criterion 1.
TEST(AdqMouseReportFromALargeWindow, TheAnswerAfterItCounts) {
  PtyOptions options;
  options.columns = 163;
  options.rows = 101;
  AdqSession adq(options);
  ASSERT_TRUE(adq.Answer(Opening()));
  PtyTerminal& terminal = adq.terminal();
  ASSERT_TRUE(terminal.Send("\x1b[M \xc3\x85y"));
  const ScreenSnapshot criterion_2 = ExpectedPage(Opening("y"));
  EXPECT_TRUE(terminal.WaitFor([&] {
    return PageDifferences(criterion_2, terminal.Snapshot()).empty();
  })) << PageDifferences(criterion_2, terminal.Snapshot())
      << terminal.Dump();
  ASSERT_TRUE(terminal.Send(kF10));
  EXPECT_EQ(terminal.WaitForExit(), ChildExit::Status(0)) << terminal.Dump();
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
