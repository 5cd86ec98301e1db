// The BIOS's key codes as PollKey hands them on.
#include "console/dos/bios_key.h"

#include <gtest/gtest.h>

namespace adq {
namespace {

TEST(KeyFromBios, CharactersAndScanCodes) {
  const struct {
    std::uint16_t bios_code;
    Key key;
  } kCases[] = {
      {0x1c0d, Key(1, '\r')},  // Enter
      {0x1559, "Y"},          {0x316e, "n"},
      {0x2e03, "\x03"},       // Ctrl+C: a character like any other
      {0x011b, "\x1b"},       // Escape
      {0x4400, ScanKey(68)},  // F10
      {0x5d00, ScanKey(93)},  {0x6700, ScanKey(103)},
      {0x7100, ScanKey(113)}, {0x48e0, ScanKey(72)},  // the grey Up of an enhanced keyboard
      {0x00e0, "\xe0"},                               // Alt+2, 2, 4 on the keypad
      {0x0000, ScanKey(0)},                           // what the BIOS queues for Ctrl+Break
      {0x2c1a, "\x1a"},                               // Ctrl+Z
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(KeyFromBios(c.bios_code), c.key) << std::hex << c.bios_code;
  }
}

}  // namespace
}  // namespace adq
