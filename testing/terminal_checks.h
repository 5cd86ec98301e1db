// What tests compare after a program has had a terminal: the screen it left
// and the line discipline's settings. Each says where two differ.
#pragma once

#include <termios.h>

#include <string>

#include "testing/screen_cell.h"

namespace adq::pty {

// The first few cells where `b` differs from `a`; empty when they are equal.
std::string SnapshotDifferences(const ScreenSnapshot& a, const ScreenSnapshot& b, int most = 10);

// The fields of two termios that differ (flags, control characters, speeds);
// empty when they are the same.
std::string TermiosDifferences(const termios& a, const termios& b);

}  // namespace adq::pty
