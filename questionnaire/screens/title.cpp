#include <array>

#include "questionnaire/screens/screens.h"
#include "questionnaire/screens/wording.h"

namespace adq {
namespace {

using wording::kTitleFirstHalf;
using wording::kTitleSecondHalf;

// Joined at build time: joining strings at run time would bring string
// growth into every program, the 32 KB ADQ.COM's included.
constexpr auto kTitleStrip = [] {
  std::array<char, kTitleFirstHalf.size() + kTitleSecondHalf.size() + 3> strip{};
  auto* at = strip.begin();
  *at++ = ' ';
  for (const char c : kTitleFirstHalf) *at++ = c;
  *at++ = ' ';
  for (const char c : kTitleSecondHalf) *at++ = c;
  *at = ' ';
  return strip;
}();

}  // namespace

std::string_view TitleStrip() { return {kTitleStrip.data(), kTitleStrip.size()}; }

}  // namespace adq
