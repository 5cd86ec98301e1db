// Turns the bytes a terminal sends into keys in PollKey's form: one
// character, or character 0 and a PC scan code.
//
// The input is cut into tokens: a plain byte, a UTF-8 character, ESC and a
// character (Alt and that key), CSI and SS3 sequences (looked up in
// the key table, key_table.h, an ESC in front adding Alt), and tokens that
// are never a key, whatever bytes they hold:
// - strings (DCS, OSC, APC, PM, SOS), to the ESC that ends them (or BEL for
//   OSC); their bytes are scanned past, never kept, however many;
// - mouse reports in the X10 and normal tracking form, ESC [ M and three
//   values, a byte each, or in the UTF-8 form (1005) one character each.
//   Each value is read in whichever form its bytes show: a UTF-8 lead byte
//   and its continuation are one value, any other byte is one, so that a
//   report of either form is read to its end and none of its bytes is a
//   key. The forms differ only where a value is 96 or more; where an X10
//   report's bytes hold a lead and a continuation (a window at least 162
//   columns wide and 96 rows tall), its last value is read from the byte
//   after it, and a key typed in the same instant is lost: the user sees
//   nothing happen and presses again, where reading the report as X10
//   would let a UTF-8 report's row byte answer. With no byte after it in
//   time, ESC [ M is the SCO console's F1. The urxvt (1015) and SGR (1006)
//   forms are CSI sequences no key has.
// A token waits for its next byte for kEscapeTimeout at most; then it is
// settled (a lone ESC is the Escape key) or dropped. A byte that cannot go
// on in a token cuts it short: the token is dropped and the byte begins
// the next one.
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
  // How long a token waits for its next byte; an Escape followed by nothing
  // for this long is the Escape key itself.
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

 private:
  // The tests' look at how many bytes are held back (testing/).
  friend struct KeyDecoderProbe;

  // The token the bytes so far begin.
  enum class Token : std::uint8_t {
    kNone,
    kEscape,         // ESC, or ESC ESC
    kCsi,            // ESC [ and its parameters
    kLinuxFunction,  // ESC [ [, the Linux console's F1-F5
    kSs3,            // ESC O and its parameters
    kMouseReport,    // ESC [ M and the values so far
    kString,         // DCS, OSC, APC, PM or SOS
    kUtf8,           // a multi-byte character
  };

  // Reads one byte of the token. False when the byte cuts the token short:
  // the token is dropped and the byte must be read again, as the first of
  // the next.
  bool Read(unsigned char byte, std::vector<Key>& keys);
  bool ReadFirst(unsigned char byte, std::vector<Key>& keys);
  bool ReadAfterEscape(unsigned char byte, std::vector<Key>& keys);
  bool ReadCsi(unsigned char byte, std::vector<Key>& keys);
  bool ReadLinuxFunction(unsigned char byte, std::vector<Key>& keys);
  bool ReadSs3(unsigned char byte, std::vector<Key>& keys);
  bool ReadMouseReport(unsigned char byte, std::vector<Key>& keys);
  // One of a mouse report's values is read: the report ends after its last.
  void EndReportValue();
  bool ReadString(unsigned char byte);
  bool ReadUtf8(unsigned char byte);

  void Begin(Token token, unsigned char byte);
  void Hold(unsigned char byte);
  // The held bytes without the ESC that stands for Alt.
  std::string_view Sequence() const;
  // Appends the key the table gives `sequence`; false when it gives none.
  bool AppendTableKey(std::string_view sequence, std::vector<Key>& keys) const;
  // The sequence ends with `final`: its key, if it has one, and the token
  // is over.
  void FinishSequence(unsigned char final, std::vector<Key>& keys);
  // A mouse report with no value yet is the SCO console's key.
  void SettleMouseReport(std::vector<Key>& keys);
  void EndToken();

  Token token_ = Token::kNone;
  std::string pending_;      // the token's bytes, at most kMostHeldBytes
  bool alt_ = false;         // an ESC came in front of the sequence
  bool overflowed_ = false;  // too long to be a key: scanned, not kept
  bool digits_only_ = true;  // a CSI's parameters so far, kept or not, are digits
  bool bel_ends_ = false;    // the string is one a BEL ends too
  int bytes_missing_ = 0;    // a UTF-8 character's continuation bytes to come
  int values_missing_ = 0;   // a mouse report's values to come
  bool value_lead_ = false;  // a mouse report's value so far is a lead byte
  Clock::time_point last_byte_at_{};
};

}  // namespace adq
