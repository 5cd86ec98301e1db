/*
 * Polls until Enter, N or Y arrives, passing over every other key; only Y adds to YesCount.
 */
#include "questionnaire/questionnaire.h"

namespace adq {

void Questionnaire::WaitForAnswer() {
  for (;;) {
    const Key key = console_.PollKey();
    if (key.empty()) continue;
    if (key == Key(1, kEnterKey)) return;
    if (key == "N" || key == "n") return;
    if (key == "Y" || key == "y") {
      ++YesCount;
      return;
    }
  }
}

}  // namespace adq
