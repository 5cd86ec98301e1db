// Without a terminal on standard input and output adq says so in one line on
// standard error and exits 1, having written nothing and touched nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "adq_session.h"

namespace adq::e2e {
namespace {

struct Streams {
  const char* name;
  Stream input;
  Stream output;
  friend void PrintTo(const Streams& value, std::ostream* out) { *out << value.name; }
};

class AdqNotATerminal : public ::testing::TestWithParam<Streams> {};

TEST_P(AdqNotATerminal, SaysSoAndExitsOne) {
  PtyOptions options;
  options.standard_input = GetParam().input;
  options.standard_output = GetParam().output;
  options.standard_error = Stream::kPipe;
  PtyTerminal terminal(AdqCommand().front(), ArgumentsOf(AdqCommand()), options);
  EXPECT_EQ(terminal.WaitForExit(), ChildExit::Status(1));
  const std::string& error = terminal.CapturedError();
  EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
  EXPECT_FALSE(error.empty() || error.back() != '\n') << error;
  EXPECT_NE(error.find("terminal"), std::string::npos) << error;
  EXPECT_EQ(terminal.CapturedOutput(), "");
  EXPECT_EQ(terminal.BytesReceived(), 0u) << terminal.ByteLog();
  EXPECT_EQ(TermiosDifferences(terminal.InitialTermios(), terminal.Termios()), "");
}

INSTANTIATE_TEST_SUITE_P(
    Streams, AdqNotATerminal,
    ::testing::Values(Streams{"InputFromDevNull", Stream::kNull, Stream::kTerminal},
                      Streams{"OutputToAPipe", Stream::kTerminal, Stream::kPipe},
                      Streams{"Neither", Stream::kNull, Stream::kNull}),
    [](const ::testing::TestParamInfo<Streams>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace adq::e2e
