#include "questionnaire/screens/screen_text.h"
#include "questionnaire/screens/screens.h"
#include "questionnaire/screens/wording.h"

namespace adq {
namespace {

using namespace wording;

static_assert(std::size(kCriteria) == 20);

constexpr ScreenText kPartAHeadingTexts[] = {
    {3, kBodyColumn, kLightGrey, kPartAHeading[0]},
    {4, kBodyColumn, kLightGrey, kPartAHeading[1]},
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

}  // namespace

std::vector<std::string_view> CriterionLines(int number) {
  std::vector<std::string_view> lines;
  std::string_view text = kCriteria[number - 1];
  for (;;) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

void DrawCriterion(Console& console, int number) {
  console.SetColor(kLightGrey, kBlue);
  int row = kCriterionFirstRow;
  for (std::string_view line : CriterionLines(number)) {
    if (!line.empty()) {
      console.MoveCursor(row, kBodyColumn);
      console.PutText(line);
    }
    ++row;
  }
}

void DrawFirstCriterionScreen(Console& console) {
  DrawScreenTexts(console, kPartAHeadingTexts);
  DrawCriterion(console, 1);
  const ScreenText title[] = {{1, 5, kLightCyan, TitleStrip()}};
  DrawScreenTexts(console, title);
  DrawScreenTexts(console, kAnswerPromptAndNote);
}

}  // namespace adq
