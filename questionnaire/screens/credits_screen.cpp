#include "questionnaire/screens/screen_text.h"
#include "questionnaire/screens/screens.h"
#include "questionnaire/screens/wording.h"

namespace adq {
namespace {

using namespace wording;

constexpr ScreenText kCreditsScreen[] = {
    Centered(3, kYellow, kTitleFirstHalf),
    Centered(4, kYellow, kTitleSecondHalf),
    // Third, before rows 5 to 11 above it. The order is the credits' own
    // and shows when an F10 stops the drawing part way, leaving the texts
    // drawn so far: abort_test.cpp holds such a screen to it.
    Centered(13, kLightCyan, "Address Correspondences to:"),
    Centered(5, kLightGrey, kAuthors),
    Centered(6, kLightGrey, kNotice),
    Centered(8, kLightGrey, "These Diagnostic Criteria are from"),
    Centered(9, kLightGrey, kBookPossessive),
    Centered(10, kLightGrey, kBookTitle),
    Centered(11, kLightGrey, kPublisher),
    Centered(14, kLightGrey, kAddressee),
    Centered(15, kLightGrey, kStreet),
    Centered(16, kLightGrey, kTown),
    Centered(20, kLightGrey, "Programmed by:"),
    Centered(21, kLightGrey, kProgrammer),
    Centered(22, kLightGrey, kProgrammerStreet),
    Centered(23, kLightGrey, kProgrammerTown),
    Centered(25, kLightCyan, " [F10] to Abort, [Enter] to continue "),
};

}  // namespace

void DrawCreditsScreen(Console& console) { DrawScreenTexts(console, kCreditsScreen); }

}  // namespace adq
