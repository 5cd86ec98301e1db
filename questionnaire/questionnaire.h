// The questionnaire: the main sequence over the console, its run-wide state
// and the routines every screen shares.
#pragma once

#include "console/console.h"

namespace adq {

inline constexpr int kCriterionCount = 20;
inline constexpr int kYesThreshold = 12;

class Questionnaire {
 public:
  explicit Questionnaire(Console& console) : console_(console) {}

  // The main sequence: credits, introduction, twenty criteria, result. Ends
  // the program through the console; never returns.
  [[noreturn]] void Run();

  // Armed for F10: cursor to row 24, column 1, and end.
  [[noreturn]] void AbortRun();
  // Polls until Enter, Y, y, N or n; a Y adds one to YesCount.
  void WaitForAnswer();
  // The double-line border over rows 1 to FrameBottomRow; leaves the colours
  // bright white on blue.
  void DrawFrame();
  // Blanks rows 7-17, columns 6-77 in the current colours.
  void ClearCriterionArea();

  // Criteria answered Yes, 0 to 20.
  int YesCount = 0;
  // The row of the frame's bottom border: 25, or 24 on the result screen.
  int FrameBottomRow = 25;

 private:
  Console& console_;
};

}  // namespace adq
