// A burst of typed keys far larger than the key queue: the queue never holds
// more than its capacity, and every key still comes out, in the order typed.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "testing/memory_console.h"

namespace adq {
namespace {

constexpr int kBurst = 100000;  // hundreds of times the queue's capacity

// Distinct keys in a long cycle, so that a key lost or repeated shows.
// No F10 among them: that is the trap's.
Key BurstKey(int i) {
  if (i % 3 != 0) return Key(1, static_cast<char>('a' + i % 26));
  const Key key = ScanKey(static_cast<unsigned char>(1 + i % 250));
  return IsAbortKey(key) ? ScanKey(72) : key;
}

struct Burst {
  const char* name;
  // Operations the program does between two polls (each looks for input).
  int draws_between_polls;
  bool trapped;
  friend void PrintTo(const Burst& value, std::ostream* out) { *out << value.name; }
};

class KeyQueueBurst : public ::testing::TestWithParam<Burst> {};

TEST_P(KeyQueueBurst, StaysWithinItsCapacityAndKeepsEveryKeyInOrder) {
  MemoryConsole console;
  int aborted = 0;
  std::vector<Key> polled;
  std::size_t polled_at_abort = 0;
  if (GetParam().trapped) {
    console.TrapAbortKey([&] {
      ++aborted;
      polled_at_abort = polled.size();
    });
  }
  std::vector<Key> typed;
  for (int i = 0; i < kBurst; ++i) typed.push_back(BurstKey(i));
  for (const Key& key : typed) console.Type(key);
  // An F10 at the very end: it passes the keys already queued, never more.
  if (GetParam().trapped) console.Type(ScanKey(kScanF10));

  std::size_t most_waiting = 0;
  while (polled.size() < typed.size()) {
    for (int d = 0; d < GetParam().draws_between_polls; ++d) {
      console.PutText("x");
      most_waiting = std::max(most_waiting, console.KeysWaiting());
    }
    const Key key = console.PollKey();
    most_waiting = std::max(most_waiting, console.KeysWaiting());
    ASSERT_FALSE(key.empty()) << "key " << polled.size() << " did not come";
    polled.push_back(key);
  }
  EXPECT_LE(most_waiting, ConsoleCore::kKeyQueueCapacity);
  EXPECT_GT(most_waiting, 0u);
  EXPECT_TRUE(polled == typed) << "keys lost, repeated or out of order";
  if (GetParam().trapped) {
    console.PutText("x");
    EXPECT_EQ(aborted, 1);
    EXPECT_GE(polled_at_abort + ConsoleCore::kKeyQueueCapacity, typed.size());
  }
}

INSTANTIATE_TEST_SUITE_P(Bursts, KeyQueueBurst,
                         ::testing::Values(Burst{"PollsOnly", 0, false}, Burst{"DrawsBetweenPolls", 40, false},
                                           Burst{"TrappedF10Last", 3, true}),
                         [](const ::testing::TestParamInfo<Burst>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace adq
