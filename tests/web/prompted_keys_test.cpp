// The keys each of the questionnaire's screens offers, read from what it
// draws: the page's touch keys follow them.
#include "console/browser/prompted_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "questionnaire/questionnaire.h"
#include "testing/memory_console.h"

namespace adq {
namespace {

Page ScreenAfter(const std::vector<Key>& keys) {
  MemoryConsole console;
  Questionnaire questionnaire(console);
  for (const Key& key : keys) console.Type(key);
  console.Run([&] { questionnaire.Run(); });
  return console.CurrentPage();
}

struct ScreenCase {
  const char* screen;
  std::vector<Key> keys;
  int prompted;
};

TEST(PromptedKeysTest, ReadsTheKeysEachScreenOffers) {
  const Key enter(1, kEnterKey);
  std::vector<Key> whole_run = {enter, enter};
  whole_run.insert(whole_run.end(), 20, "y");
  const ScreenCase cases[] = {
      {"the credits: [F10] to Abort, [Enter] to continue", {}, kPromptedEnter | kPromptedF10},
      {"the introduction: Press [Enter], [F10] to Abort", {enter}, kPromptedEnter | kPromptedF10},
      {"a criterion: [Y]es, [N]o, [F10] to Abort",
       {enter, enter, "y"},
       kPromptedYes | kPromptedNo | kPromptedF10},
      {"the result: no prompt", whole_run, 0},
  };
  for (const ScreenCase& screen : cases) {
    EXPECT_EQ(PromptedKeys(ScreenAfter(screen.keys)), screen.prompted) << screen.screen;
  }
}

// The touch keys by the prompts a screen shows: Yes, the middle key (by its
// KeyboardEvent.key, empty where it keeps its last names) and End now.
struct TouchCase {
  const char* screen;
  int prompted;
  bool yes;
  std::string middle;
  bool middle_enabled;
  bool end;
};

TEST(PromptedKeysTest, GivesEachScreenItsTouchKeys) {
  const TouchCase cases[] = {
      {"the credits and the introduction", kPromptedEnter | kPromptedF10, false, "Enter", true,
       true},
      {"a criterion", kPromptedYes | kPromptedNo | kPromptedF10, true, "n", true, true},
      {"Yes without No", kPromptedYes, true, "n", false, false},
      {"Enter alone", kPromptedEnter, false, "Enter", true, false},
      {"F10 alone", kPromptedF10, false, "", false, true},
      {"the result", 0, false, "", false, false},
  };
  for (const TouchCase& screen : cases) {
    const TouchKeys keys = TouchKeysFor(static_cast<std::uint8_t>(screen.prompted));
    EXPECT_EQ(keys.yes, screen.yes) << screen.screen;
    EXPECT_EQ(keys.middle ? std::string(keys.middle) : std::string(), screen.middle)
        << screen.screen;
    EXPECT_EQ(keys.middle_enabled, screen.middle_enabled) << screen.screen;
    EXPECT_EQ(keys.end, screen.end) << screen.screen;
  }
}

}  // namespace
}  // namespace adq
