#include "console/console.h"
#include "questionnaire/questionnaire.h"
#include "questionnaire/screens/screens.h"

namespace adq {
namespace {

constexpr unsigned char kTopLeft = 201;
constexpr unsigned char kTopRight = 187;
constexpr unsigned char kBottomLeft = 200;
constexpr unsigned char kBottomRight = 188;
constexpr unsigned char kHorizontal = 205;
constexpr unsigned char kVertical = 186;

}  // namespace

void Questionnaire::DrawFrame() {
  const int bottom = FrameBottomRow;
  const std::string line = Repeated(static_cast<char>(kHorizontal), 79);
  console_.SetColor(kBrightWhite, kBlue);
  console_.MoveCursor(1, 2);
  console_.PutText(line);
  console_.MoveCursor(bottom, 1);
  console_.PutText(line);
  console_.MoveCursor(1, 1);
  console_.PutText(CharacterFromCode(kTopLeft));
  console_.MoveCursor(1, 80);
  console_.PutText(CharacterFromCode(kTopRight));
  console_.MoveCursor(bottom, 1);
  console_.PutText(CharacterFromCode(kBottomLeft));
  console_.MoveCursor(bottom, 80);
  console_.PutText(CharacterFromCode(kBottomRight));
  for (int row = 2; row <= bottom - 1; ++row) {
    console_.MoveCursor(row, 1);
    console_.PutText(CharacterFromCode(kVertical));
    console_.MoveCursor(row, 80);
    console_.PutText(CharacterFromCode(kVertical));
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
