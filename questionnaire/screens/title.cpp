#include <string>

#include "questionnaire/screens/screens.h"
#include "questionnaire/screens/wording.h"

namespace adq {

std::string_view TitleStrip() {
  static const std::string strip =
      " " + std::string(wording::kTitleFirstHalf) + " " + std::string(wording::kTitleSecondHalf) + " ";
  return strip;
}

}  // namespace adq
