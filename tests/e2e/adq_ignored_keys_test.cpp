// Keys that are not answers change nothing: not the page, not the count, and
// Ctrl+C, Ctrl+Z and Ctrl+\ do not stop the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adq_session.h"

namespace adq::e2e {
namespace {

struct IgnoredKey {
  const char* name;
  const char* bytes;
};

// In the order sent. The lone Escape comes first, before a key that is
// ignored whether or not the program takes the two as one (Alt+space).
const std::vector<IgnoredKey> kIgnoredKeys = {
    {"Escape", "\x1b"},     {"space", " "},           {"digit 1", "1"},         {"digit 0", "0"},
    {"x", "x"},             {"Up", "\x1b[A"},         {"F1", "\x1bOP"},         {"PageUp", "\x1b[5~"},
    {"Ctrl+C", "\x03"},     {"Ctrl+Z", "\x1a"},       {"Ctrl+\\", "\x1c"},      {"e acute", "\xc3\xa9"},
    {"unknown CSI", "\x1b[99~"}, {"Alt+y", "\x1by"},  {"Alt+n", "\x1bn"},       {"Tab", "\t"},
    {"Backspace", "\x7f"},
};

TEST(AdqIgnoredKeys, LeaveThePageAndTheCountAsTheyAre) {
  AdqSession adq;
  ASSERT_TRUE(adq.Answer(Opening("Y")));
  PtyTerminal& terminal = adq.terminal();
  const ScreenSnapshot before = terminal.Snapshot();
  for (const IgnoredKey& key : kIgnoredKeys) {
    SCOPED_TRACE(key.name);
    ASSERT_TRUE(terminal.Send(key.bytes));
    ASSERT_TRUE(terminal.WaitForInputRead()) << terminal.Dump();
    terminal.Pump();
    EXPECT_EQ(PageDifferences(before, terminal.Snapshot()), "") << terminal.Dump();
    ASSERT_TRUE(terminal.Running());
  }
  // Each page is waited for in turn: a key taken as an answer would have
  // moved the questionnaire on by one, and one page would never come.
  ASSERT_TRUE(adq.Answer("N" + Answers(17, 'Y') + "n"));
  EXPECT_EQ(terminal.WaitForExit(), ChildExit::Status(0));
  EXPECT_EQ(terminal.TextAt(8, 23, 3), " 18") << terminal.Dump();
}

}  // namespace
}  // namespace adq::e2e
