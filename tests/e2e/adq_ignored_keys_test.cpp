// Keys that are not answers change nothing: not the page, not the count, and
// Ctrl+C, Ctrl+Z and Ctrl+\ do not stop the program. Nor do a terminal's
// replies to another program's queries, answers' letters in them or not.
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
    {"Escape", "\x1b"},
    {"space", " "},
    {"digit 1", "1"},
    {"digit 0", "0"},
    {"x", "x"},
    {"Up", "\x1b[A"},
    {"F1", "\x1bOP"},
    {"PageUp", "\x1b[5~"},
    {"Ctrl+C", "\x03"},
    {"Ctrl+Z", "\x1a"},
    {"Ctrl+\\", "\x1c"},
    {"e acute", "\xc3\xa9"},
    {"unknown CSI", "\x1b[99~"},
    {"Alt+y", "\x1by"},
    {"Alt+n", "\x1bn"},
    {"Tab", "\t"},
    {"Backspace", "\x7f"},
    // Replies.
    {"DCS, a setting", "\x1bP1$r0;1m\x1b\\"},
    {"DCS, the terminal's version", "\x1bP>|XTerm(388) yes\x1b\\"},
    {"OSC, a colour, ended by BEL", "\x1b]11;rgb:ffff/ffff/ffff\a"},
    {"OSC, the clipboard", "\x1b]52;c;WWVzIG5vIHk=\x1b\\"},
    {"APC, kitty's graphics", "\x1b_Gi=31;OK\x1b\\"},
    {"PM", "\x1b^Yes, no\x1b\\"},
    {"SOS", "\x1bXNny\r\x1b\\"},
    {"a mode", "\x1b[?2004;2$y"},
    {"an ANSI mode", "\x1b[4;1$y"},
    {"the cursor's position", "\x1b[12;40R"},
    {"the device's attributes", "\x1b[?64;1;2;6;22c\x1b[>41;388;0c"},
    {"focus in and out", "\x1b[I\x1b[O"},
    {"the window's size", "\x1b[8;25;80t"},
};

TEST(AdqIgnoredKeys, LeaveThePageAndTheCountAsTheyAre) {
  AdqSession adq;
  ASSERT_TRUE(adq.Answer(Opening("Y")));
  PtyTerminal& terminal = adq.terminal();
  const ScreenSnapshot before = terminal.Snapshot();
  for (const IgnoredKey& key : kIgnoredKeys) {
    SCOPED_TRACE(key.name);
    ASSERT_TRUE(Typed(terminal, key.bytes));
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
