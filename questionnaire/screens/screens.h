// The questionnaire's screens, each drawn on a cleared, framed page.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "console/console.h"
#include "questionnaire/screens/screen_text.h"

namespace adq {

void DrawCreditsScreen(Console& console);
void DrawIntroductionScreen(Console& console);
// The condition A heading, criterion 1 and everything that stays for all twenty.
void DrawFirstCriterionScreen(Console& console);
// Criterion `number` (1-20) in its rows, in light grey.
void DrawCriterion(Console& console, int number);
void DrawResultScreen(Console& console, int yes_count);

// The questionnaire's title between two blanks, for row 1.
std::string_view TitleStrip();

inline constexpr int kBodyColumn = 6;
// Where the criteria are written, blanked between one and the next; the
// heading above it and the prompt and note below stay.
inline constexpr ScreenArea kCriterionArea{7, 17, kBodyColumn, 77};

}  // namespace adq
