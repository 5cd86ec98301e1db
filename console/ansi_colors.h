// The PC's 16 text colours as ANSI SGR parameters.
#pragma once

namespace adq {

// SGR 30-37 for PC foregrounds 0-7, 90-97 for the bright ones 8-15.
int SgrForeground(int pc_color);
// SGR 40-47 for PC backgrounds 0-7 (100-107 for 8-15, should one come).
int SgrBackground(int pc_color);

}  // namespace adq
