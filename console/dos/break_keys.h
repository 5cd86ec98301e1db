// Ctrl+C and Ctrl+Break ignored: the program's own int 23h and int 1Bh
// handlers, and the vectors found at start put back on every way out.
#pragma once

namespace adq::dos {

// Installs the handlers; Fail puts the old vectors back too.
void IgnoreBreakKeys();
// Puts the old vectors back; does nothing when they already are.
void RestoreBreakKeys();

}  // namespace adq::dos
