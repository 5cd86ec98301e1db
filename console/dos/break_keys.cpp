#include "console/dos/break_keys.h"

#include <cstdint>
#include <iterator>

#include "console/dos/bios.h"
#include "console/dos/runtime/runtime.h"

// The handler of both: return at once. DOS goes on with the call it was in
// when it saw Ctrl+C; the BIOS has already queued Ctrl+Break's empty key.
asm(R"(
  .section .text.adq_dos_ignore_interrupt,"ax",@progbits
  .globl adq_dos_ignore_interrupt
adq_dos_ignore_interrupt:
  iretw
)");
extern "C" char adq_dos_ignore_interrupt[];

namespace adq::dos {
namespace {

// int 1Bh: the BIOS's Ctrl+Break; int 23h: DOS's Ctrl+C.
constexpr std::uint8_t kBreakVectors[] = {0x1b, 0x23};
FarAddress g_found[std::size(kBreakVectors)];
bool g_installed = false;

}  // namespace

void IgnoreBreakKeys() {
  for (std::size_t i = 0; i < std::size(kBreakVectors); ++i)
    g_found[i] = InterruptVector(kBreakVectors[i]);
  g_installed = true;
  RestoreOnFailure(RestoreBreakKeys);
  for (const std::uint8_t vector : kBreakVectors)
    SetInterruptVector(vector, Here(adq_dos_ignore_interrupt));
}

void RestoreBreakKeys() {
  if (!g_installed) return;
  g_installed = false;
  for (std::size_t i = 0; i < std::size(kBreakVectors); ++i)
    SetInterruptVector(kBreakVectors[i], g_found[i]);
}

}  // namespace adq::dos
