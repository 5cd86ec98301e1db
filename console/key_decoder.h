// Turns the bytes a terminal sends for key presses into keys in PollKey's
// form: one character, or character 0 and a PC scan code.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace adq {

class KeyDecoder {
 public:
  using Clock = std::chrono::steady_clock;
  // How long an Escape waits for the rest of a sequence before it counts as
  // the Escape key itself.
  static constexpr std::chrono::milliseconds kEscapeTimeout{50};

  // Adds bytes read at `now`; every key they complete is appended to `keys`.
  void Feed(std::string_view bytes, Clock::time_point now, std::vector<Key>& keys);
  // Settles whatever is still pending once its deadline has passed (a lone
  // Escape becomes the Escape key; a cut-off sequence is dropped).
  void Expire(Clock::time_point now, std::vector<Key>& keys);
  // When Expire next has something to do; empty when nothing is pending.
  std::optional<Clock::time_point> Deadline() const;
  // Bytes held back waiting for the rest of a sequence.
  std::size_t PendingBytes() const;

 private:
  std::string pending_;
  Clock::time_point pending_since_{};
};

}  // namespace adq
