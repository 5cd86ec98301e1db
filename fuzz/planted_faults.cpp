#include "fuzz/planted_faults.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace adq::fuzz {
namespace {

template <std::size_t N>
constexpr std::array<KeyRow, N + 1> WithRow(const KeyRow (&rows)[N], KeyRow added) {
  std::array<KeyRow, N + 1> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = rows[i];
  out[N] = added;
  return out;
}

// `rows` without the one row whose bytes are `bytes` (it must be there).
template <std::size_t N>
constexpr std::array<KeyRow, N - 1> WithoutRow(const KeyRow (&rows)[N], std::string_view bytes) {
  std::array<KeyRow, N - 1> out{};
  std::size_t at = 0;
  for (const KeyRow& row : rows) {
    if (row.bytes != bytes) out[at++] = row;
  }
  return out;
}

// 1: ESC [ 21 ; 1 ~ taken as F10 (xterm's modifier parameter 1, which no
// terminal sends, read as no modifier).
constexpr auto kRowsWithParameterOne = WithRow(kKeyRows, {"\x1b[21;1~", PcKey::kF10, kPcNone});
constexpr auto kKeysWithParameterOne = WriteOutKeys<kRowsWithParameterOne>();
// 2: rxvt's Shift+F10, ESC [ 34 ~, lost (and its modifier forms with it).
constexpr auto kRowsWithoutRxvtShiftF10 = WithoutRow(kKeyRows, "\x1b[34~");
constexpr auto kKeysWithoutRxvtShiftF10 = WriteOutKeys<kRowsWithoutRxvtShiftF10>();

}  // namespace

const KeyTable& KeyTableWithFault(int fault) {
  const KeyTable& terminal = TerminalKeyTable();
  static const KeyTable tables[kPlantedFaults + 1] = {
      terminal,
      {kKeysWithParameterOne, kStringIntroducers, kBelEndedStrings, kMouseReport},
      {kKeysWithoutRxvtShiftF10, kStringIntroducers, kBelEndedStrings, kMouseReport},
      // 3: SOS, ESC X, not taken for a string: Alt+X, and its text typed.
      {terminal.keys, "P]_^", kBelEndedStrings, kMouseReport},
      // 4: no mouse reports: ESC [ M is SCO's F1 at once, and the report's
      // three values typed.
      {terminal.keys, kStringIntroducers, kBelEndedStrings, ""},
  };
  return tables[fault];
}

}  // namespace adq::fuzz
