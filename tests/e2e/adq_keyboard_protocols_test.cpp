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

// In the order sent: answers among keys that are none.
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

// Each key, then Enter typed plainly: the page after that Enter shows at
// once whether the key was an answer, lost one, or gave one nobody typed
// (the pages tell only how many answers were taken).
// Sessions follow each other until every key is typed; each ends on the
// result, which counts the Yes answers.
TEST(AdqKeyboardProtocols, EachAnswerCountsOnceAndNothingElseAnswers) {
  std::size_t next = 0;
  while (next < kKeys.size()) {
    AdqSession adq;
    PtyTerminal& terminal = adq.terminal();
    ASSERT_TRUE(adq.WaitForPage());
    std::string answers;
    for (; next < kKeys.size() && answers.size() + 2 <= 22; ++next) {
      const ProtocolKey& key = kKeys[next];
      SCOPED_TRACE(key.name);
      const std::size_t before = answers.size();
      // In one write, read at once: the page is drawn once both are taken.
      ASSERT_TRUE(Typed(terminal, std::string(key.bytes) + kEnter));
      if (key.answer) answers += key.answer;
      answers += '\r';
      ASSERT_TRUE(AnswersTaken(terminal, answers, before + 1));
    }
    const std::string rest(22 - answers.size(), '\r');
    ASSERT_TRUE(Typed(terminal, rest));
    answers += rest;
    EXPECT_EQ(terminal.WaitForExit(), ChildExit::Status(0)) << terminal.Dump();
    int yes = 0;
    for (const char answer : answers.substr(2)) yes += answer == 'y' || answer == 'Y';
    // The count as the page writes it: a blank and its digits.
    const std::string count = " " + std::to_string(yes);
    EXPECT_EQ(terminal.TextAt(8, 23, static_cast<int>(count.size())), count) << terminal.Dump();
  }
}

}  // namespace
}  // namespace adq::e2e
