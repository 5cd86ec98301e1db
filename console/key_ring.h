// The keys typed ahead, first in first out, in a ring buffer of fixed
// capacity. Queueing a key never allocates: a slot holds its length and its
// bytes, at most two in PollKey's form (a character, or 0 and a scan code),
// where a Key (a std::string) would hold far more.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/console.h"

namespace adq {

template <std::size_t Capacity>
class KeyRing {
 public:
  static constexpr std::size_t kMostKeyBytes = 2;

  std::size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  bool Full() const { return size_ == Capacity; }

  // Adds `key` after the others; false, and nothing added, when the ring is
  // full or the key is longer than any PollKey returns.
  bool Push(std::string_view key) {
    if (Full() || key.size() > kMostKeyBytes) return false;
    Slot& slot = slots_[(first_ + size_) % Capacity];
    slot.size = static_cast<std::uint8_t>(key.size());
    for (std::size_t i = 0; i < key.size(); ++i) slot.bytes[i] = key[i];
    ++size_;
    return true;
  }

  // The oldest key, taken off; the ring must not be empty.
  Key Pop() {
    const Slot& slot = slots_[first_];
    first_ = (first_ + 1) % Capacity;
    --size_;
    return Key(slot.bytes, slot.size);
  }

 private:
  struct Slot {
    std::uint8_t size;
    char bytes[kMostKeyBytes];
  };

  std::array<Slot, Capacity> slots_{};
  std::size_t first_ = 0;
  std::size_t size_ = 0;
};

}  // namespace adq
