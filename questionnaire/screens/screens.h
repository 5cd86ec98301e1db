// The questionnaire's screens, each drawn on a cleared, framed page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace adq {

void DrawCreditsScreen(Console& console);
void DrawIntroductionScreen(Console& console);
// The part A heading, criterion 1 and everything that stays for all twenty.
void DrawFirstCriterionScreen(Console& console);
// Criterion `number` (1-20) in its rows, in colour 7.
void DrawCriterion(Console& console, int number);
void DrawResultScreen(Console& console, int yes_count);

// The questionnaire's title between two blanks, for row 1.
std::string_view TitleStrip();
// Criterion `number`'s lines, from row 7 on; an empty line is an empty row.
std::vector<std::string_view> CriterionLines(int number);

inline constexpr int kCriterionFirstRow = 7;
inline constexpr int kBodyColumn = 6;

}  // namespace adq
