/*
 * Expands and sorts the key rows at compile time, so that a lookup is a binary search over
 * constant data.
 */
#include "console/terminal/key_table.h"

#include <algorithm>

namespace adq {
namespace {

constexpr bool ByBytes(const KeyTable::Entry& a, const KeyTable::Entry& b) { return a.bytes() < b.bytes(); }

constexpr auto kKeys = WriteOutKeys<kKeyRows>();
static_assert(std::is_sorted(kKeys.begin(), kKeys.end(), ByBytes), "not in the order Find reads");
// Repeats are allowed: ESC [ A and ESC O A both yield ESC [ 1 ; 5 A, Ctrl+Up. Only neighbours are
// compared, which needs the sorted order.
static_assert(OneMeaningEach(kKeys), "two rows give the same bytes different keys");

constexpr KeyTable kTerminalKeyTable{kKeys, kStringIntroducers, kBelEndedStrings, kMouseReport};

}  // namespace

const KeyTable::Entry* KeyTable::Find(std::string_view bytes) const {
  const auto it = std::lower_bound(keys.begin(), keys.end(), bytes,
                                   [](const Entry& entry, std::string_view b) { return entry.bytes() < b; });
  // The search stops at the first entry not below `bytes`, which for an unfinished ESC [ 1 is a
  // longer key.
  return it != keys.end() && it->bytes() == bytes ? &*it : nullptr;
}

const KeyTable& TerminalKeyTable() { return kTerminalKeyTable; }

}  // namespace adq
