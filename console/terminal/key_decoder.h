// Turns the bytes a terminal sends for key presses into keys in PollKey's
// form: one character, or character 0 and a PC scan code.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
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
  // The timeout runs from the last byte received, so a sequence trickling in
  // over a slow link still decodes.
  std::optional<Clock::time_point> Deadline() const;
  // Bytes held back waiting for the rest of a sequence.
  std::size_t PendingBytes() const;

 private:
  // What the bytes held so far begin.
  enum class State : std::uint8_t {
    kGround,        // nothing
    kEscape,        // ESC
    kEscapeEscape,  // ESC ESC: Alt+Escape, or Alt in front of a sequence
    kCsi,           // ESC [ (after an optional ESC)
    kCsiBracket,    // ESC [ [, the Linux console's F1-F5
    kSs3,           // ESC O
    kUtf8,          // a multi-byte character
  };

  // Takes one byte. False when the byte cuts the pending token short: the
  // token is dropped and the byte must be read again from kGround.
  bool Take(unsigned char byte, std::vector<Key>& keys);
  bool TakeAfterEscape(unsigned char byte, std::vector<Key>& keys);
  bool TakeCsi(unsigned char byte, std::vector<Key>& keys);
  bool TakeSs3(unsigned char byte, std::vector<Key>& keys);
  void Enter(State state, unsigned char byte);
  void Hold(unsigned char byte);
  std::string_view Parameters() const;
  void Reset();

  State state_ = State::kGround;
  std::string pending_;         // the token's bytes, at most kMostHeldBytes
  std::size_t body_start_ = 0;  // where a sequence's parameters begin
  bool alt_ = false;            // an ESC came in front of the sequence
  bool intermediates_ = false;  // a CSI's intermediate bytes have begun
  bool overflowed_ = false;     // too long to be a key: scanned, not kept
  int utf8_missing_ = 0;        // continuation bytes still to come
  Clock::time_point last_byte_at_{};
};

}  // namespace adq
