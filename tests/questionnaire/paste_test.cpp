// A paste around every answer: ignored keys by the thousand, far more than
// the key queue holds, and all 22 answers still count.
#include <gtest/gtest.h>

#include <vector>

#include "questionnaire_run.h"

namespace adq::testing {
namespace {

TEST(KeyQueuePaste, EveryAnswerCounts) {
  std::vector<Key> keys;
  int answer = 0;
  for (const Key& key : OpeningAndAnswers(13)) {
    for (int i = 0; i < 5000 + 37 * answer; ++i) keys.push_back("x");
    keys.push_back(key);
    ++answer;
  }
  QuestionnaireRun run(keys);
  run.Start();
  ASSERT_EQ(run.status, 0) << run.console.Dump();
  EXPECT_EQ(TextAt(run.console, 8, 23, 3), " 13") << run.console.Dump();
}

}  // namespace
}  // namespace adq::testing
