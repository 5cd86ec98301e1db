#include "console/terminal/key_decoder.h"

#include "console/pc_keyboard.h"
#include "console/terminal/key_table.h"

namespace adq {
namespace {

using Byte = unsigned char;

constexpr Byte kEsc = 0x1b;
constexpr Byte kBel = 0x07;
// No key sequence is longer; the rest of a longer one is only scanned for
// its end, so junk cannot make the decoder grow.
constexpr std::size_t kMostHeldBytes = 32;
constexpr Byte kScanAltEscape = AltScanCode(static_cast<char>(kEsc));
constexpr int kMouseReportValues = 3;

// Continuation bytes a UTF-8 lead byte announces; 0 for a byte that cannot
// begin a multi-byte character. The one home of the lead bytes' ranges: a
// mouse report's UTF-8 form sends its values as characters of one
// continuation at most.
int Utf8Continuations(Byte byte) {
  if (byte >= 0xc2 && byte <= 0xdf) return 1;
  if (byte >= 0xe0 && byte <= 0xef) return 2;
  if (byte >= 0xf0 && byte <= 0xf4) return 3;
  return 0;
}

bool IsContinuation(Byte byte) { return byte >= 0x80 && byte <= 0xbf; }
bool IsFinal(Byte byte) { return byte >= 0x40 && byte <= 0x7e; }
bool IsParameter(Byte byte) { return byte >= 0x30 && byte <= 0x3f; }
bool IsIntermediate(Byte byte) { return byte >= 0x20 && byte <= 0x2f; }

// Whether `sequence` and then `final` are the bytes a mouse report begins with.
bool BeginsMouseReport(std::string_view sequence, Byte final, std::string_view report) {
  return report.size() == sequence.size() + 1 && report.substr(0, sequence.size()) == sequence &&
         static_cast<Byte>(report.back()) == final;
}

// A key that types `character`, held with `modifiers`, as the plain bytes
// of the same press decode: Shift gives a letter's capital; Ctrl a letter's
// control character, or one of @ [ \ ] ^ _'s (Ctrl+Y 25), but never Enter's
// 13 for Ctrl+M, which a form that names the key tells from Enter; Alt,
// which the plain bytes send as an ESC in front, the PC's code for the
// key's place, or nothing (Alt+Y 21). So Y and N answer with Shift, and
// with Ctrl or Alt no letter answers.
std::optional<Key> CharacterKey(char character, std::uint8_t modifiers) {
  if ((modifiers & kPcShift) && character >= 'a' && character <= 'z') character -= 'a' - 'A';
  if (modifiers & kPcCtrl) {
    const bool controllable =
        (character >= '@' && character <= '_') || (character >= 'a' && character <= 'z');
    if (controllable) character = static_cast<char>(character & 0x1f);
    if (controllable && character == '\r') return std::nullopt;
  }
  if (!(modifiers & kPcAlt)) return Key(1, character);
  if (const Byte code = AltScanCode(character)) return ScanKey(code);
  return std::nullopt;
}

bool Contains(std::string_view set, Byte byte) {
  return byte != 0 && set.find(static_cast<char>(byte)) != std::string_view::npos;
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, Clock::time_point now, std::vector<Key>& keys) {
  // A token whose time ran out before these bytes came is settled first.
  Expire(now, keys);
  for (char c : bytes) {
    const Byte byte = static_cast<Byte>(c);
    if (!Read(byte, keys))
      Read(byte, keys);  // as the first byte of a token, which reads every byte
  }
  if (token_ != Token::kNone && !bytes.empty()) last_byte_at_ = now;
}

void KeyDecoder::Expire(Clock::time_point now, std::vector<Key>& keys) {
  const auto deadline = Deadline();
  if (!deadline || now < *deadline) return;
  if (token_ == Token::kEscape)
    keys.push_back(alt_ ? ScanKey(kScanAltEscape) : Key(1, static_cast<char>(kEsc)));
  if (token_ == Token::kMouseReport) SettleMouseReport(keys);
  EndToken();
}

std::optional<KeyDecoder::Clock::time_point> KeyDecoder::Deadline() const {
  if (token_ == Token::kNone) return std::nullopt;
  return last_byte_at_ + kEscapeTimeout;
}

bool KeyDecoder::Read(Byte byte, std::vector<Key>& keys) {
  switch (token_) {
    case Token::kNone:
      return ReadFirst(byte, keys);
    case Token::kEscape:
      return ReadAfterEscape(byte, keys);
    case Token::kCsi:
      return ReadCsi(byte, keys);
    case Token::kLinuxFunction:
      return ReadLinuxFunction(byte, keys);
    case Token::kSs3:
      return ReadSs3(byte, keys);
    case Token::kMouseReport:
      return ReadMouseReport(byte, keys);
    case Token::kString:
      return ReadString(byte);
    case Token::kUtf8:
      return ReadUtf8(byte);
  }
  return true;
}

bool KeyDecoder::ReadFirst(Byte byte, std::vector<Key>& keys) {
  if (byte == kEsc) {
    Begin(Token::kEscape, byte);
  } else if (byte < 0x80) {
    keys.push_back(Key(1, static_cast<char>(byte)));
  } else if (const int continuations = Utf8Continuations(byte)) {
    Begin(Token::kUtf8, byte);
    bytes_missing_ = continuations;
  }  // else a stray continuation or invalid byte: dropped
  return true;
}

bool KeyDecoder::ReadAfterEscape(Byte byte, std::vector<Key>& keys) {
  if (byte == '[' || byte == 'O') {
    Begin(byte == '[' ? Token::kCsi : Token::kSs3, byte);
    return true;
  }
  if (Contains(kStringIntroducers, byte)) {
    // Nothing of a string is kept, the ESCs before it included.
    const bool bel_ends = Contains(kBelEndedStrings, byte);
    EndToken();
    token_ = Token::kString;
    bel_ends_ = bel_ends;
    return true;
  }
  if (byte == kEsc) {
    if (!alt_) {
      alt_ = true;
      Hold(byte);
      return true;
    }
    // A third ESC: the first two were Alt+Escape; this one starts anew.
    keys.push_back(ScanKey(kScanAltEscape));
    EndToken();
    return false;
  }
  EndToken();
  // A UTF-8 character or an invalid byte after ESC: no Alt code, no key, and
  // the rest of the character is read as such.
  if (byte >= 0x80) return false;
  // Alt and a character (a second ESC in front adds nothing); none if the
  // character has no Alt code, never the bare character.
  if (const Byte code = AltScanCode(static_cast<char>(byte))) keys.push_back(ScanKey(code));
  return true;
}

bool KeyDecoder::ReadCsi(Byte byte, std::vector<Key>& keys) {
  const std::string_view parameters = Sequence().substr(2);
  if (byte == '[' && parameters.empty()) {
    Begin(Token::kLinuxFunction, byte);
    return true;
  }
  // rxvt ends a number with '$' for Shift; elsewhere '$' is an intermediate
  // byte (a mode report's, ESC [ ? 1 ; 2 $ y).
  if (IsFinal(byte) || (byte == '$' && !parameters.empty() && digits_only_)) {
    if (!overflowed_ && BeginsMouseReport(Sequence(), byte, kMouseReport)) {
      Hold(byte);
      token_ = Token::kMouseReport;
      values_missing_ = kMouseReportValues;
      return true;
    }
    FinishSequence(byte, keys);
    return true;
  }
  if (IsParameter(byte) || IsIntermediate(byte)) {
    digits_only_ = digits_only_ && byte >= '0' && byte <= '9';
    Hold(byte);
    return true;
  }
  EndToken();
  return false;
}

bool KeyDecoder::ReadLinuxFunction(Byte byte, std::vector<Key>& keys) {
  // One letter completes it; any other byte cuts it short.
  pending_.push_back(static_cast<char>(byte));
  const bool found = AppendTableKey(Sequence(), keys);
  EndToken();
  return found;
}

bool KeyDecoder::ReadSs3(Byte byte, std::vector<Key>& keys) {
  if (IsFinal(byte)) {
    FinishSequence(byte, keys);
    return true;
  }
  if (IsParameter(byte)) {
    Hold(byte);
    return true;
  }
  EndToken();
  return false;
}

bool KeyDecoder::ReadMouseReport(Byte byte, std::vector<Key>& keys) {
  // A value can be any byte but ESC (for a position past what the form
  // reaches, xterm sends a 0 and rxvt the byte its sum wraps to), so an ESC
  // cuts the report short: it begins what comes next.
  if (byte == kEsc) {
    SettleMouseReport(keys);
    EndToken();
    return false;
  }
  if (value_lead_) {
    // A lead and its continuation are one value, the UTF-8 form's; a lead
    // without one was a value of its own, in either form, and this byte
    // begins the next value, or the next token if that was the last.
    value_lead_ = false;
    const bool continued = IsContinuation(byte);
    EndReportValue();
    if (continued) return true;
    if (token_ != Token::kMouseReport) return false;
  }
  // A lead byte's value waits for the byte after it.
  if (Utf8Continuations(byte) == 1) {
    value_lead_ = true;
  } else {
    EndReportValue();
  }
  return true;
}

void KeyDecoder::EndReportValue() {
  if (--values_missing_ == 0) EndToken();
}

bool KeyDecoder::ReadString(Byte byte) {
  // ESC ends the string: as ST (ESC \, which is no key) or as the start of
  // whatever comes next, an F10 after a string cut short included.
  if (byte == kEsc) {
    EndToken();
    return false;
  }
  if (byte == kBel && bel_ends_) EndToken();
  return true;
}

bool KeyDecoder::ReadUtf8(Byte byte) {
  if (!IsContinuation(byte)) {
    EndToken();
    return false;
  }
  Hold(byte);
  if (--bytes_missing_ == 0) EndToken();  // a whole character: no key
  return true;
}

void KeyDecoder::Begin(Token token, Byte byte) {
  token_ = token;
  Hold(byte);
}

void KeyDecoder::Hold(Byte byte) {
  if (pending_.size() < kMostHeldBytes) {
    pending_.push_back(static_cast<char>(byte));
  } else {
    overflowed_ = true;
  }
}

std::string_view KeyDecoder::Sequence() const {
  return std::string_view(pending_).substr(alt_ ? 1 : 0);
}

bool KeyDecoder::AppendTableKey(std::string_view sequence, std::vector<Key>& keys) const {
  const auto found = FindKey(sequence);
  if (!found) return false;
  const auto modifiers = static_cast<std::uint8_t>(found->modifiers | (alt_ ? kPcAlt : kPcNone));
  if (!found->key.character) {
    keys.push_back(ScanKey(PcScanCode(found->key.pc, modifiers)));
  } else if (const auto key = CharacterKey(found->key.character, modifiers)) {
    keys.push_back(*key);
  }
  return true;
}

void KeyDecoder::FinishSequence(Byte final, std::vector<Key>& keys) {
  if (!overflowed_) {
    pending_.push_back(static_cast<char>(final));  // one past kMostHeldBytes at most
    AppendTableKey(Sequence(), keys);
  }
  EndToken();
}

void KeyDecoder::SettleMouseReport(std::vector<Key>& keys) {
  if (values_missing_ == kMouseReportValues && !value_lead_) AppendTableKey(Sequence(), keys);
}

void KeyDecoder::EndToken() {
  token_ = Token::kNone;
  pending_.clear();
  alt_ = false;
  overflowed_ = false;
  digits_only_ = true;
  bel_ends_ = false;
  bytes_missing_ = 0;
  values_missing_ = 0;
  value_lead_ = false;
}

}  // namespace adq
