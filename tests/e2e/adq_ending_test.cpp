// However adq ends, the terminal is given back as it was: line discipline,
// cursor, autowrap, colours, and the keys typed for the shell. A hangup ends
// it, unless it was started with hangups ignored.
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
#include <string>

#include "adq_session.h"

namespace adq::e2e {
namespace {

constexpr int kAutowrapMode = 7;

struct Ending {
  const char* name;
  std::function<void(AdqSession&)> end;
  friend void PrintTo(const Ending& value, std::ostream* out) { *out << value.name; }
};

class AdqEnding : public ::testing::TestWithParam<Ending> {};

TEST_P(AdqEnding, GivesTheTerminalBack) {
  AdqSession adq;
  ASSERT_TRUE(adq.Answer(Opening()));
  PtyTerminal& terminal = adq.terminal();
  // It did take the terminal over, or there would be nothing to give back.
  const termios during = terminal.Termios();
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u);

  GetParam().end(adq);
  ASSERT_TRUE(terminal.WaitForExit().has_value()) << terminal.Dump();
  EXPECT_EQ(TermiosDifferences(terminal.InitialTermios(), terminal.Termios()), "");
  EXPECT_TRUE(terminal.CursorState().visible);
  EXPECT_TRUE(terminal.DecMode(kAutowrapMode).value_or(true));
  const ScreenCell pen = terminal.Pen();
  EXPECT_EQ(pen.foreground, kDefaultColor);
  EXPECT_EQ(pen.background, kDefaultColor);
  EXPECT_FALSE(pen.bold);
  EXPECT_FALSE(pen.reverse);
}

void EndBySignal(AdqSession& adq, int signal) { adq.terminal().Kill(signal); }

INSTANTIATE_TEST_SUITE_P(
    Endings, AdqEnding,
    ::testing::Values(
        Ending{"Result", [](AdqSession& adq) { ASSERT_TRUE(adq.Answer(Answers(20, 'N'))); }},
        Ending{"F10", [](AdqSession& adq) { ASSERT_TRUE(Typed(adq.terminal(), kF10)); }},
        Ending{"Sigterm", [](AdqSession& adq) { EndBySignal(adq, SIGTERM); }},
        Ending{"Sigint", [](AdqSession& adq) { EndBySignal(adq, SIGINT); }},
        Ending{"Sighup", [](AdqSession& adq) { EndBySignal(adq, SIGHUP); }},
        Ending{"Sigquit", [](AdqSession& adq) { EndBySignal(adq, SIGQUIT); }}),
    [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

struct HangupPage {
  const char* name;
  std::string answers;
  friend void PrintTo(const HangupPage& value, std::ostream* out) { *out << value.name; }
};

class AdqHangup : public ::testing::TestWithParam<HangupPage> {};

TEST_P(AdqHangup, EndsTheProgram) {
  AdqSession adq;
  ASSERT_TRUE(adq.Answer(GetParam().answers));
  adq.terminal().CloseMaster();
  EXPECT_TRUE(adq.terminal().WaitForExit().has_value());
}

INSTANTIATE_TEST_SUITE_P(Pages, AdqHangup,
                         ::testing::Values(HangupPage{"Credits", ""},
                                           HangupPage{"Criterion", Opening("YNY")}),
                         [](const ::testing::TestParamInfo<HangupPage>& info) {
                           return std::string(info.param.name);
                         });

// Keys typed for the shell while adq is still busy with its last page are
// the shell's: giving the line discipline back must not throw them away.
TEST(AdqEndingKeysForTheShell, StayUnreadOnTheTerminal) {
  AdqSession adq;
  ASSERT_TRUE(adq.Answer(Opening(Answers(19, 'N'))));
  PtyTerminal& terminal = adq.terminal();
  terminal.StopOutput();
  ASSERT_TRUE(Typed(terminal, "N"));
  ASSERT_TRUE(terminal.WaitForInputRead()) << "adq did not read the last answer";
  // Held up writing the result, adq reads nothing more.
  ASSERT_TRUE(WaitUntilHeldUp(terminal));
  const std::string for_the_shell = "echo x\r";
  ASSERT_TRUE(Typed(terminal, for_the_shell));
  terminal.ResumeOutput();

  EXPECT_EQ(terminal.WaitForExit(), ChildExit::Status(0)) << terminal.Dump();
  EXPECT_EQ(TermiosDifferences(terminal.InitialTermios(), terminal.Termios()), "");
  EXPECT_EQ(terminal.PendingInput(), static_cast<int>(for_the_shell.size()))
      << "the shell's keys were thrown away";
}

// Under nohup a hangup is ignored before adq starts, and stays ignored.
TEST(AdqEndingIgnoredHangup, EndsNothing) {
  AdqSession adq("/bin/sh", ThenAdq({"-c", "trap '' HUP; exec \"$@\"", "sh"}));
  ASSERT_TRUE(adq.Answer(Opening("Y")));
  adq.terminal().Kill(SIGHUP);
  ASSERT_TRUE(adq.Answer("NY")) << "adq stopped answering after an ignored SIGHUP";
  EXPECT_TRUE(adq.terminal().Running());
}

}  // namespace
}  // namespace adq::e2e
