// The key tables the decoder's fuzz target reads keys with: the terminal's
// own (fault 0), or the same with one fault planted (fuzz/README.md), for
// the proof that the grammar finds such a fault.
#pragma once

#include "console/terminal/key_table.h"

namespace adq::fuzz {

inline constexpr int kPlantedFaults = 4;

// 0 for the terminal's table, 1 to kPlantedFaults for one with that fault.
const KeyTable& KeyTableWithFault(int fault);

}  // namespace adq::fuzz
