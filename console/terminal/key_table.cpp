#include "console/terminal/key_table.h"

#include <algorithm>

namespace adq {

void SortByBytes(std::span<KeyTable::Entry> keys) {
  std::sort(keys.begin(), keys.end(),
            [](const KeyTable::Entry& a, const KeyTable::Entry& b) { return a.bytes() < b.bytes(); });
}

const KeyTable::Entry* KeyTable::Find(std::string_view bytes) const {
  const auto it = std::lower_bound(keys.begin(), keys.end(), bytes,
                                   [](const Entry& entry, std::string_view b) { return entry.bytes() < b; });
  return it != keys.end() && it->bytes() == bytes ? &*it : nullptr;
}

const KeyTable& TerminalKeyTable() {
  static constinit auto keys = WriteOutKeys<kKeyRows>();
  static const KeyTable table = [] {
    SortByBytes(keys);
    return KeyTable{keys, kStringIntroducers, kBelEndedStrings, kMouseReport};
  }();
  return table;
}

}  // namespace adq
