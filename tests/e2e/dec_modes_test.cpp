#include "testing/dec_modes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace adq::e2e {
namespace {

using namespace adq::pty;

struct ModeCase {
  std::string output;
  int mode;
  std::optional<bool> expected;
};

TEST(DecModes, LastSettingOfEachModeWhereverTheOutputIsCut) {
  const std::vector<ModeCase> cases = {
      {"\x1b[?7l", 7, false},
      {"\x1b[?7l\x1b[?7h", 7, true},
      {"\x1b[?25;7l", 25, false},
      {"\x1b[?1049h\x1b[?25;1049l", 1049, false},
      {"\x1b[?7l\x1b[7h", 7, false},   // ANSI mode 7, not DEC's
      {"\x1b[?7$p", 7, std::nullopt},  // a query sets nothing
      {"\x1b[?7\x1b[?7l", 7, false},   // cut off by the next Escape
      {"\x1b[31m\x1b[?2004h text", 2004, true},
      {"\x1b[?2004h", 7, std::nullopt},
  };
  for (const ModeCase& c : cases) {
    for (std::size_t cut = 0; cut <= c.output.size(); ++cut) {
      DecModes modes;
      modes.Feed(c.output.substr(0, cut));
      modes.Feed(c.output.substr(cut));
      EXPECT_EQ(modes.Get(c.mode), c.expected)
          << "output " << testing::PrintToString(c.output) << " cut at " << cut;
    }
  }
}

}  // namespace
}  // namespace adq::e2e
