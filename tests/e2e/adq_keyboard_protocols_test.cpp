// A terminal that another program left in the kitty keyboard protocol or in
// xterm's modifyOtherKeys sends its keys in those forms: each answer in them
// answers once, as the plain key would; the same letters with Ctrl or Alt,
// a repeat, a release and the keypad's other keys change nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adq_session.h"

namespace adq::e2e {
namespace {

struct ProtocolKey {
  const char* name;
  const char* bytes;
  char answer;  // the answer it is, or 0 for none
};

// In the order sent: the two opening screens, then twenty answers (twelve
// of them Yes) among keys that are none.
const std::vector<ProtocolKey> kKeys = {
    {"kitty's Enter", "\x1b[13u", '\r'},
    {"keypad Enter in application mode", "\x1bOM", '\r'},
    {"kitty's y", "\x1b[121u", 'y'},
    {"kitty's y released", "\x1b[121;1:3u", 0},
    {"kitty's n", "\x1b[110u", 'n'},
    {"kitty's Shift+y", "\x1b[121;2u", 'Y'},
    {"kitty's Shift+y with its shifted key", "\x1b[121:89;2u", 'Y'},
    {"kitty's y repeated, held", "\x1b[121;1:2u", 0},
    {"modifyOtherKeys' Shift+y", "\x1b[27;2;89~", 'Y'},
    {"formatOtherKeys' Shift+y", "\x1b[89;2u", 'Y'},
    {"kitty's Ctrl+y", "\x1b[121;5u", 0},
    {"kitty's Alt+y", "\x1b[121;3u", 0},
    {"modifyOtherKeys' Ctrl+y", "\x1b[27;5;121~", 0},
    {"modifyOtherKeys' Alt+n", "\x1b[27;3;110~", 0},
    {"kitty's Ctrl+m", "\x1b[109;5u", 0},
    {"the keypad's 9 in application mode", "\x1bOy", 0},
    {"kitty's Shift+n", "\x1b[110;2u", 'N'},
    {"kitty's keypad Enter", "\x1b[57414u", '\r'},
    {"kitty's y pressed and released", "\x1b[121u\x1b[121;1:3u", 'y'},
    {"kitty's y with Caps Lock on", "\x1b[121;65u", 'y'},
    {"kitty's Ctrl+Enter, which is Enter", "\x1b[13;5u", '\r'},
    {"kitty's n with its text", "\x1b[110;1;110u", 'n'},
    {"kitty's y held: press, repeats, release", "\x1b[121u\x1b[121;1:2u\x1b[121;1:2u\x1b[121;1:3u",
     'y'},
    {"modifyOtherKeys' Shift+n", "\x1b[27;2;78~", 'N'},
    {"kitty's Shift+Enter", "\x1b[13;2u", '\r'},
    {"kitty's y, by itself", "\x1b[121u", 'y'},
    {"kitty's y with Num Lock on", "\x1b[121;129u", 'y'},
    {"kitty's Shift+y, pressed", "\x1b[121;2:1u", 'Y'},
    {"kitty's n", "\x1b[110u", 'n'},
    {"kitty's y, last", "\x1b[121u", 'y'},
};

TEST(AdqKeyboardProtocols, EachAnswerCountsOnceAndNothingElseAnswers) {
  AdqSession adq;
  PtyTerminal& terminal = adq.terminal();
  ASSERT_TRUE(adq.WaitForPage());
  std::string answers;
  for (const ProtocolKey& key : kKeys) {
    SCOPED_TRACE(key.name);
    ASSERT_TRUE(terminal.Running());
    ASSERT_TRUE(Typed(terminal, key.bytes));
    if (key.answer) {
      answers += key.answer;
    } else {
      // Read, and the page must still be the one before it.
      ASSERT_TRUE(terminal.WaitForInputRead()) << terminal.Dump();
      terminal.Pump();
    }
    const ScreenSnapshot expected = ExpectedPage(answers);
    ASSERT_TRUE(terminal.WaitFor([&] {
      return PageDifferences(expected, terminal.Snapshot()).empty();
    })) << PageDifferences(expected, terminal.Snapshot())
        << terminal.Dump();
  }
  ASSERT_EQ(answers.size(), 22u);
  EXPECT_EQ(terminal.WaitForExit(), ChildExit::Status(0)) << terminal.Dump();
  EXPECT_EQ(terminal.TextAt(8, 23, 3), " 12") << terminal.Dump();
}

}  // namespace
}  // namespace adq::e2e
