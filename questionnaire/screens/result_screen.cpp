#include "questionnaire/questionnaire.h"
#include "questionnaire/screens/composed_text.h"
#include "questionnaire/screens/screen_text.h"
#include "questionnaire/screens/screens.h"
#include "questionnaire/screens/wording.h"

namespace adq {
namespace {

using namespace wording;

constexpr ScreenText kRule[] = {
    {3, kBodyColumn, kYellow,
     "    If [A] is 12 or higher or you can answer [B] or [C] positively, you"},
    {4, kBodyColumn, kYellow, "may be an Adult with Attention Deficit Disorder."},
    {6, kBodyColumn, kLightGrey,
     "A.  Out of the 20 most commonly encountered symptoms in adults with"},
    {7, kBodyColumn, kLightGrey,
     "    Attention Deficit Disorder, you have responded that you related"},
};

constexpr ScreenText kAfterVerdict[] = {
    {9, kBodyColumn, kLightGrey,
     "    exhibit enough symptoms found in adults with Attention Deficit"},
    {10, kBodyColumn, kLightGrey, "    Disorder."},
    {12, kBodyColumn, kLightGrey, kConditionB[0]},
    {13, kBodyColumn, kLightGrey, kConditionB[1]},
    {14, kBodyColumn, kLightGrey, kConditionB[2]},
    {16, kBodyColumn, kLightGrey, kConditionC[0]},
    {17, kBodyColumn, kLightGrey, kConditionC[1]},
    {19, kBodyColumn, kLightGrey, kSourceNote[0]},
    {20, kBodyColumn, kLightGrey, kSourceNote[1]},
    {21, kBodyColumn, kLightGrey, kSourceNote[2]},
    {22, kBodyColumn, kLightGrey, kSourceNote[3]},
};

}  // namespace

void DrawResultScreen(Console& console, int yes_count) {
  const ScreenText title[] = {{1, 5, kLightCyan, TitleStrip()}};
  DrawScreenTexts(console, title);
  DrawScreenTexts(console, kRule);

  const bool enough = yes_count >= kYesThreshold;
  const std::string count = NumberText(yes_count);
  const ScreenText verdict[] = {
      {8, kBodyColumn, kLightGrey, "    to a total of"},
      {kHere, kHere, kLightCyan, count},
      {kHere, kHere, kLightGrey,
       enough ? ".  Based on our clinical experience, you "
              : ".  Based on our clinical experience, you do "},
      {kHere, kHere, kLightCyan, enough ? "DO" : "NOT"},
  };
  DrawScreenTexts(console, verdict);
  DrawScreenTexts(console, kAfterVerdict);
}

}  // namespace adq
