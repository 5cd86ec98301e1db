#include "questionnaire/questionnaire.h"
#include "questionnaire/screens/screens.h"

namespace adq {

void Questionnaire::Run() {
  console_.SetColor(kBrightWhite, kBlue);
  console_.ClearScreen();
  FrameBottomRow = 25;
  DrawFrame();
  console_.TrapAbortKey([this] { AbortRun(); });

  DrawCreditsScreen(console_);
  WaitForAnswer();

  console_.ClearScreen();
  DrawFrame();
  DrawIntroductionScreen(console_);
  WaitForAnswer();

  // The opening screens only let the user move on; a Y there does not count.
  YesCount = 0;

  console_.ClearScreen();
  DrawFrame();
  DrawFirstCriterionScreen(console_);
  WaitForAnswer();
  for (int number = 2; number <= kCriterionCount; ++number) {
    ClearCriterionArea();
    DrawCriterion(console_, number);
    WaitForAnswer();
  }

  console_.ClearScreen();
  FrameBottomRow = 24;
  DrawFrame();
  DrawResultScreen(console_, YesCount);

  console_.MoveCursor(24, 1);
  console_.EndProgram();
  NotReached();
}

void Questionnaire::AbortRun() {
  console_.MoveCursor(24, 1);
  console_.EndProgram();
  NotReached();
}

}  // namespace adq
