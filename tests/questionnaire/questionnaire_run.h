// Runs the questionnaire on the in-memory console with scripted keys.
#pragma once

#include <string>
#include <vector>

#include "questionnaire/questionnaire.h"
#include "questionnaire/screens/composed_text.h"
#include "questionnaire/screens/wording.h"
#include "testing/memory_console.h"

namespace adq::testing {

inline const Key kEnter = Key(1, kEnterKey);
inline const Key kF10 = ScanKey(kScanF10);

// The memory console ends a run with this status when the questionnaire
// waits for a key that the script never types.
inline constexpr int kStillWaiting = -2;

struct QuestionnaireRun {
  MemoryConsole console;
  Questionnaire questionnaire{console};
  int status = -1;

  // Types `keys` ahead, then runs until the program ends or waits in vain.
  explicit QuestionnaireRun(const std::vector<Key>& keys = {}) {
    for (const Key& key : keys) console.Type(key);
  }
  QuestionnaireRun& Start() {
    status = console.Run([this] { questionnaire.Run(); });
    return *this;
  }
};

// Enter on both opening screens, then `yes` Yes answers followed by No.
inline std::vector<Key> OpeningAndAnswers(int yes, int answers = 20) {
  std::vector<Key> keys = {kEnter, kEnter};
  for (int i = 0; i < answers; ++i) keys.push_back(i < yes ? "Y" : "N");
  return keys;
}

// The keys that bring the run to criterion `number`, waiting there.
inline std::vector<Key> KeysToCriterion(int number) { return OpeningAndAnswers(0, number - 1); }

// Criterion `number`'s lines, one per row of the criterion area from its
// top; an empty line is an empty row.
inline std::span<const std::string_view> CriterionLines(int number) {
  return wording::kCriteria[number - 1];
}

// Text of `length` cells at row, column.
inline std::string TextAt(const MemoryConsole& console, int row, int column, int length) {
  return console.RowText(row).substr(column - 1, length);
}

}  // namespace adq::testing
