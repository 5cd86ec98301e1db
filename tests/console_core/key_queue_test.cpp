// A burst of typed keys far larger than the key queue: the queue never holds
// more than its capacity, and every key still comes out, in the order typed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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
                         ::testing::Values(Burst{"PollsOnly", 0, false},
                                           Burst{"DrawsBetweenPolls", 40, false},
                                           Burst{"TrappedF10Last", 3, true}),
                         [](const ::testing::TestParamInfo<Burst>& info) {
                           return std::string(info.param.name);
                         });

// A platform with keys always waiting, which records each request the core
// makes for input: how many keys the core then held, and how many it asked
// for.
class EndlessKeys : public ConsoleCore {
 public:
  struct Request {
    std::size_t waiting;
    std::size_t most;
  };

  Key Poll() {
    Key key = PollKey();
    if (!key.empty()) ++polled_;
    return key;
  }
  const std::vector<Request>& requests() const { return requests_; }

 private:
  void ReadWaitingKeys(std::vector<Key>& keys, std::size_t most) override {
    // Every key taken and not yet polled waits in the core's queue.
    requests_.push_back({given_ - polled_, most});
    for (std::size_t i = 0; i < most; ++i, ++given_)
      keys.push_back(BurstKey(static_cast<int>(given_)));
  }
  void ShowPage() override {}
  void WaitForInput() override {}
  [[noreturn]] void End() override { std::abort(); }

  std::size_t given_ = 0;
  std::size_t polled_ = 0;
  std::vector<Request> requests_;
};

// Taking input only while the queue is at most half full, and as much as
// fits then, keeps the platform's reads few and large: a terminal reads a
// buffer's worth at a time, not a byte whenever one key has left the queue.
TEST(KeyQueue, InputIsTakenOnlyWhileTheQueueIsAtMostHalfFull) {
  constexpr std::size_t kCapacity = ConsoleCore::kKeyQueueCapacity;
  constexpr int kPolls = 1000;
  EndlessKeys console;
  for (int poll = 0; poll < kPolls; ++poll) {
    for (int draw = 0; draw < 3; ++draw) console.PutText("x");  // each looks for input
    ASSERT_FALSE(console.Poll().empty());
  }
  std::size_t most_waiting = 0;
  for (const EndlessKeys::Request& request : console.requests()) {
    most_waiting = std::max(most_waiting, request.waiting);
    ASSERT_LE(request.waiting, kCapacity / 2)
        << "input taken with " << request.waiting << " keys queued";
    ASSERT_EQ(request.most, kCapacity - request.waiting) << "asked for other than the room left";
  }
  // The rule was put to the test: the queue filled past half between requests.
  EXPECT_EQ(most_waiting, kCapacity / 2);
  // After the first, each request fills the queue from half to full: half
  // a queue of polls between two requests at least.
  EXPECT_LE(console.requests().size(), 2 + kPolls / (kCapacity / 2))
      << "input taken more often than the rule lets it";
}

}  // namespace
}  // namespace adq
