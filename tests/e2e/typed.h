// Keys typed into a terminal under test, the failure saying which could not
// be typed in the time given.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "testing/pty_terminal.h"

namespace adq::e2e {

// The end-to-end tests name the pseudo-terminal harness's types as their own.
using namespace adq::pty;

inline ::testing::AssertionResult Typed(
    PtyTerminal& terminal, std::string_view keys,
    PtyTerminal::Milliseconds timeout = PtyTerminal::kDefaultTimeout) {
  if (terminal.Send(keys, timeout)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "waited " << timeout.count() << " ms to type "
         << ::testing::PrintToString(std::string(keys)) << ", and the child "
         << (terminal.Running() ? "is not reading" : "has ended");
}

}  // namespace adq::e2e
