// A terminal smaller than 80x25 gets a notice instead of the page and takes
// no answers; back at 80x25 the page comes back whole and the answers go on.
#include <gtest/gtest.h>

#include <string>

#include "adq_session.h"

namespace adq::e2e {
namespace {

struct Size {
  const char* name;
  int rows;
  int columns;
  friend void PrintTo(const Size& value, std::ostream* out) { *out << value.name; }
};

class AdqResize : public ::testing::TestWithParam<Size> {};

bool ShowsNotice(const PtyTerminal& terminal) {
  return terminal.ScreenText().find("80") != std::string::npos;
}

TEST_P(AdqResize, TooSmallShowsANoticeAndTakesNoAnswers) {
  const Size& small = GetParam();
  AdqSession adq;
  ASSERT_TRUE(adq.Answer(Opening("YN")));
  PtyTerminal& terminal = adq.terminal();
  const ScreenSnapshot before = terminal.Snapshot();
  // Or finding "80" later would prove nothing.
  ASSERT_FALSE(ShowsNotice(terminal)) << terminal.Dump();

  terminal.Resize(small.rows, small.columns);
  ASSERT_TRUE(terminal.WaitFor([&] { return ShowsNotice(terminal); })) << terminal.Dump();
  ASSERT_TRUE(Typed(terminal, "Y"));
  ASSERT_TRUE(terminal.WaitForInputRead()) << "waited for adq to read the Y under the notice";
  terminal.Pump();
  EXPECT_TRUE(ShowsNotice(terminal)) << terminal.Dump();

  terminal.Resize(25, 80);
  ASSERT_TRUE(terminal.WaitFor([&] {
    return PageDifferences(before, terminal.Snapshot()).empty();
  })) << "waited for the page back at 80x25\n"
      << PageDifferences(before, terminal.Snapshot()) << terminal.Dump();
  // The Y typed under the notice is not among the answers.
  ASSERT_TRUE(adq.Answer(Answers(18, 'N')));
  EXPECT_EQ(terminal.WaitForExit(), ChildExit::Status(0));
  EXPECT_EQ(terminal.TextAt(8, 23, 2), " 1") << terminal.Dump();
}

INSTANTIATE_TEST_SUITE_P(Sizes, AdqResize,
                         ::testing::Values(Size{"Smaller", 20, 60}, Size{"OneColumnShort", 25, 79},
                                           Size{"OneRowShort", 24, 80}),
                         [](const ::testing::TestParamInfo<Size>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace adq::e2e
