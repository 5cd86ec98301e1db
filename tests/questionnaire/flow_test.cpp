// The run from the credits to the result: how answers are taken and counted.
#include <gtest/gtest.h>

#include "questionnaire_run.h"

namespace adq::testing {
namespace {

// The count and verdict as row 8 of the result screen shows them.
std::string ResultRow(const MemoryConsole& console) { return console.RowText(8); }

bool ShowsResult(const MemoryConsole& console) {
  return console.RowText(6).find("A.  Out of the 20") != std::string::npos;
}

TEST(Flow, YesOnTheOpeningScreensIsNotCounted) {
  std::vector<Key> keys = {"Y", "y"};
  for (int i = 0; i < 20; ++i) keys.push_back("N");
  QuestionnaireRun run(keys);
  run.Start();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.questionnaire.YesCount, 0);
  EXPECT_EQ(TextAt(run.console, 8, 6, 19), "    to a total of 0") << run.console.Dump();
  EXPECT_EQ(TextAt(run.console, 8, 69, 3), "NOT") << run.console.Dump();
}

struct AnswerCase {
  const char* name;
  std::vector<Key> answers;  // the twenty criterion answers
  int yes_count;
  const char* verdict;
};

std::vector<Key> Cycle(const std::vector<Key>& pattern, int count) {
  std::vector<Key> keys;
  for (int i = 0; i < count; ++i) keys.push_back(pattern[i % pattern.size()]);
  return keys;
}

std::vector<Key> Join(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class Answers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(Answers, CountAndVerdict) {
  const AnswerCase& c = GetParam();
  ASSERT_EQ(c.answers.size(), 20u);
  QuestionnaireRun run(Join({kEnter, kEnter}, c.answers));
  run.Start();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.questionnaire.YesCount, c.yes_count);
  EXPECT_TRUE(ShowsResult(run.console)) << run.console.Dump();
  const std::string row = ResultRow(run.console);
  const std::string count = NumberText(c.yes_count);
  EXPECT_EQ(row.substr(22, count.size() + 1), count + ".") << run.console.Dump();
  EXPECT_NE(row.find(std::string("you ") + c.verdict), std::string::npos) << run.console.Dump();
}

INSTANTIATE_TEST_SUITE_P(
    Flow, Answers,
    ::testing::Values(
        AnswerCase{"AllNo", Cycle({"N"}, 20), 0, "do NOT"},
        AnswerCase{"AllEnterCountsAsNo", Cycle({kEnter}, 20), 0, "do NOT"},
        AnswerCase{"LowerCaseNo", Cycle({"n"}, 20), 0, "do NOT"},
        AnswerCase{"ElevenYes", Join(Cycle({"Y"}, 11), Cycle({"N"}, 9)), 11, "do NOT"},
        AnswerCase{"TwelveYes", Join(Cycle({"Y"}, 12), Cycle({"N"}, 8)), 12, "DO"},
        AnswerCase{"EveryAnswerKeyMixed", Cycle({"y", "Y", "n", kEnter, "N"}, 20), 8, "do NOT"},
        AnswerCase{"UpperAndLowerYesAlike",
                   Join(Cycle({"y", "Y"}, 12), Cycle({"n", "N", kEnter}, 8)), 12, "DO"},
        AnswerCase{"AllYes", Cycle({"y"}, 20), 20, "DO"},
        AnswerCase{"NineteenYes", Join(Cycle({"Y"}, 19), {kEnter}), 19, "DO"}),
    [](const auto& info) { return std::string(info.param.name); });

// Keys that must change nothing: not answers, whatever they look like.
const std::vector<Key> kIgnoredKeys = {
    "\x1b",
    " ",
    "0",
    "1",
    "9",
    "x",
    "Z",
    "\x03",
    "\x1a",
    "\t",
    "\b",
    "\x7f",
    ScanKey(72),
    ScanKey(80),
    ScanKey(59),
    ScanKey(133),  // arrows, F1, F11
    Key{'\0', 'Y'},
    Key{'\0', 'y'},
    Key{'\0', 'N'},
    Key{'\0', 'n'},
    Key{'\0', kEnterKey},
    Key{'\0', '\0'},
};

TEST(Flow, IgnoredKeysChangeNeitherScreenNorCount) {
  // Criterion 3 waiting, after one Yes.
  const std::vector<Key> to_criterion_3 = {kEnter, kEnter, "Y", "N"};
  QuestionnaireRun plain(to_criterion_3);
  plain.Start();
  ASSERT_EQ(plain.status, kStillWaiting);

  QuestionnaireRun noisy(Join(to_criterion_3, kIgnoredKeys));
  noisy.Start();
  ASSERT_EQ(noisy.status, kStillWaiting);
  EXPECT_EQ(noisy.console.KeysWaiting(), 0u) << "every ignored key was read";
  EXPECT_EQ(noisy.questionnaire.YesCount, 1);
  EXPECT_EQ(noisy.console.Dump(), plain.console.Dump());
}

TEST(Flow, IgnoredKeysBetweenEveryAnswer) {
  std::vector<Key> keys;
  for (const Key& answer : OpeningAndAnswers(12)) {
    keys = Join(keys, kIgnoredKeys);
    keys.push_back(answer);
  }
  QuestionnaireRun run(keys);
  run.Start();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.questionnaire.YesCount, 12);
}

TEST(Flow, KeysTypedAheadGiveTheSameRunAsKeysTypedOneByOne) {
  const std::vector<Key> keys = Join({"y", "Y"}, Cycle({"Y", "n", "y", kEnter}, 20));

  QuestionnaireRun ahead(keys);
  ahead.Start();

  QuestionnaireRun one_by_one;
  long when = 0;
  for (const Key& key : keys) {
    when += 5000;  // long after the screen before it is drawn and waiting
    one_by_one.console.TypeAfter(when, key);
  }
  one_by_one.Start();

  EXPECT_EQ(ahead.status, 0);
  EXPECT_EQ(one_by_one.status, 0);
  EXPECT_EQ(ahead.questionnaire.YesCount, 10);
  EXPECT_EQ(one_by_one.questionnaire.YesCount, 10);
  EXPECT_EQ(ahead.console.Dump(), one_by_one.console.Dump());
}

TEST(Flow, TheResultFollowsTheTwentiethAnswerWithoutAnotherKey) {
  QuestionnaireRun short_by_one(OpeningAndAnswers(0, 19));
  short_by_one.Start();
  EXPECT_EQ(short_by_one.status, kStillWaiting);
  EXPECT_FALSE(ShowsResult(short_by_one.console));

  std::vector<Key> keys = OpeningAndAnswers(0, 20);
  keys.push_back("Y");
  QuestionnaireRun one_over(keys);
  one_over.Start();
  EXPECT_EQ(one_over.status, 0);
  EXPECT_TRUE(ShowsResult(one_over.console));
  EXPECT_EQ(one_over.console.KeysWaiting(), 1u) << "the twenty-first key is never read";
  EXPECT_EQ(one_over.questionnaire.YesCount, 0);
}

TEST(Flow, EndsWithTheCursorShownAtRow24Column1) {
  QuestionnaireRun run(OpeningAndAnswers(5));
  run.Start();
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.console.Ended());
  EXPECT_EQ(run.console.CursorRow(), 24);
  EXPECT_EQ(run.console.CursorColumn(), 1);
  EXPECT_TRUE(run.console.CursorVisible());
}

}  // namespace
}  // namespace adq::testing
