#include "questionnaire/screens/screen_text.h"

namespace adq {

void DrawScreenTexts(Console& console, std::span<const ScreenText> texts) {
  for (const ScreenText& text : texts) {
    if (text.row != kHere) console.MoveCursor(text.row, text.column);
    console.SetColor(text.color, kBlue);
    console.PutText(text.text);
  }
}

}  // namespace adq
