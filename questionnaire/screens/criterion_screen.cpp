#include <array>

#include "questionnaire/screens/screen_text.h"
#include "questionnaire/screens/screens.h"
#include "questionnaire/screens/wording.h"

namespace adq {
namespace {

using namespace wording;

static_assert(std::size(kCriteria) == 20);

constexpr ScreenText kConditionAHeadingTexts[] = {
    {3, kBodyColumn, kLightGrey, kConditionAHeading[0]},
    {4, kBodyColumn, kLightGrey, kConditionAHeading[1]},
};

// Drawn once, after criterion 1; stays for all twenty.
constexpr ScreenText kAnswerPromptAndNote[] = {
    Centered(25, kLightCyan, " [F10] to Abort "),
    {22, kBodyColumn, kLightGrey, kNote[0]},
    {23, kBodyColumn, kLightGrey, kNote[1]},
    {20, 20, kLightCyan, "["},
    {kHere, kHere, kYellow, "Y"},
    {kHere, kHere, kLightCyan, "]"},
    {kHere, kHere, kLightGrey, "es, this is me! or "},
    {kHere, kHere, kLightCyan, "["},
    {kHere, kHere, kYellow, "N"},
    {kHere, kHere, kLightCyan, "]"},
    {kHere, kHere, kLightGrey, "o, this is not me."},
};

// A criterion's texts: its lines one per row from the top of the criterion
// area, in light grey; an empty line is a row left as the blanking left it.
struct CriterionTexts {
  std::array<ScreenText, kCriterionArea.Rows()> texts{};
  std::size_t count = 0;
};

// Made at build time; a criterion too long for the area does not build.
constexpr auto kCriterionTexts = [] {
  std::array<CriterionTexts, std::size(kCriteria)> all{};
  for (std::size_t i = 0; i < all.size(); ++i) {
    int row = kCriterionArea.first_row;
    for (std::string_view line : kCriteria[i]) {
      if (!line.empty())
        all[i].texts.at(all[i].count++) = {row, kCriterionArea.first_column, kLightGrey, line};
      ++row;
    }
  }
  return all;
}();

}  // namespace

void DrawCriterion(Console& console, int number) {
  const CriterionTexts& criterion = kCriterionTexts[static_cast<std::size_t>(number - 1)];
  DrawScreenTexts(console, std::span(criterion.texts.data(), criterion.count));
}

void DrawFirstCriterionScreen(Console& console) {
  DrawScreenTexts(console, kConditionAHeadingTexts);
  DrawCriterion(console, 1);
  const ScreenText title[] = {{1, 5, kLightCyan, TitleStrip()}};
  DrawScreenTexts(console, title);
  DrawScreenTexts(console, kAnswerPromptAndNote);
}

}  // namespace adq
