#include <string>

#include "console/console.h"
#include "console/cp437.h"
#include "questionnaire/questionnaire.h"
#include "questionnaire/screens/composed_text.h"
#include "questionnaire/screens/screens.h"

namespace adq {

void Questionnaire::DrawFrame() {
  const int bottom = FrameBottomRow;
  const std::string line = Repeated(static_cast<char>(kBoxHorizontal), 79);
  console_.SetColor(kBrightWhite, kBlue);
  console_.MoveCursor(1, 2);
  console_.PutText(line);
  console_.MoveCursor(bottom, 1);
  console_.PutText(line);
  console_.MoveCursor(1, 1);
  console_.PutText(CharacterFromCode(kBoxTopLeft));
  console_.MoveCursor(1, 80);
  console_.PutText(CharacterFromCode(kBoxTopRight));
  console_.MoveCursor(bottom, 1);
  console_.PutText(CharacterFromCode(kBoxBottomLeft));
  console_.MoveCursor(bottom, 80);
  console_.PutText(CharacterFromCode(kBoxBottomRight));
  for (int row = 2; row <= bottom - 1; ++row) {
    console_.MoveCursor(row, 1);
    console_.PutText(CharacterFromCode(kBoxVertical));
    console_.MoveCursor(row, 80);
    console_.PutText(CharacterFromCode(kBoxVertical));
  }
}

void Questionnaire::ClearCriterionArea() {
  const std::string blanks = Blanks(kCriterionArea.Columns());
  for (int row = kCriterionArea.first_row; row <= kCriterionArea.last_row; ++row) {
    console_.MoveCursor(row, kCriterionArea.first_column);
    console_.PutText(blanks);
  }
}

}  // namespace adq
