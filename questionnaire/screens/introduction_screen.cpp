#include "questionnaire/screens/screen_text.h"
#include "questionnaire/screens/screens.h"
#include "questionnaire/screens/wording.h"

namespace adq {
namespace {

using namespace wording;

constexpr ScreenText kIntroductionScreen[] = {
    {5, kBodyColumn, kLightGrey, kDisclaimer[0]},
    {6, kBodyColumn, kLightGrey, kDisclaimer[1]},
    {7, kBodyColumn, kLightGrey, kDisclaimer[2]},
    {8, kBodyColumn, kLightGrey, kDisclaimer[3]},
    {9, kBodyColumn, kLightGrey, kDisclaimer[4]},
    {12, kBodyColumn, kLightGrey, kNote[0]},
    {13, kBodyColumn, kLightGrey, kNote[1]},
    Centered(24, kLightGrey, "Press [Enter] to continue"),
    Centered(25, kLightCyan, " [F10] to Abort "),
};

}  // namespace

void DrawIntroductionScreen(Console& console) { DrawScreenTexts(console, kIntroductionScreen); }

}  // namespace adq
