// The keys each of the questionnaire's screens offers, read from what it
// draws: the page's touch keys follow them.
#include "console/browser/prompted_keys.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace adq
