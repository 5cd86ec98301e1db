// The key language of fuzz/README.md, read a whole input at a time: the
// answers and F10 presses that input stands for. Written from the grammar,
// not from the decoder, so that the fuzz target can hold one against the
// other.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace adq::fuzz {

// `bytes[i]` arrived at `arrival_ms[i]` (never decreasing). Returns, in
// order, every answer (Y y N n Enter, as one character) and every F10 (as
// character 0 and its scan code) the input holds; all other keys are left
// out.
std::vector<Key> AnswersAndF10s(std::string_view bytes, const std::vector<long>& arrival_ms);

// The keys the decoder gave that count: answers and F10s, in order.
std::vector<Key> AnswersAndF10sAmong(const std::vector<Key>& keys);

}  // namespace adq::fuzz
