// A small tokenizer splits the input into plain bytes, Escape-prefixed
// tokens, CSI and SS3 sequences and UTF-8 characters; tables then map each
// finished sequence to a named key with modifiers, and that to a scan code.
#include "console/terminal/key_decoder.h"

#include <algorithm>
#include <iterator>

#include "console/pc_keyboard.h"

// ADQ_DECODER_PLANT: a known fault planted for the fuzz target to find, in
// its builds only (fuzz/CMakeLists.txt, fuzz/README.md); the program is never
// built with it. 1 takes ESC [ 21 ; 1 ~ as F10, 2 loses rxvt's Shift+F10
// (ESC [ 34 ~), 3 lets the final byte of an over-long sequence out as a key.
#ifndef ADQ_DECODER_PLANT
#define ADQ_DECODER_PLANT 0
#endif

namespace adq {
namespace {

using Byte = unsigned char;

constexpr Byte kEsc = 0x1b;
// No key sequence is longer; the rest of a longer one is only scanned for
// its end, so junk cannot make the decoder grow.
constexpr std::size_t kMostHeldBytes = 32;
constexpr Byte kScanAltEscape = AltScanCode(static_cast<char>(kEsc));

using Named = PcKey;

// Modifier bits; xterm's Meta bit (8) counts as Alt.
constexpr std::uint8_t kNone = kPcNone, kShift = kPcShift, kAlt = kPcAlt, kCtrl = kPcCtrl;

struct KeyWithModifiers {
  Named key;
  std::uint8_t modifiers;
};
using Decoded = std::optional<KeyWithModifiers>;

// CSI n ~ (xterm and most others), and rxvt's Shift+F3..F10.
struct NumberedKey {
  int number;
  Named key;
  std::uint8_t modifiers;
};
constexpr NumberedKey kNumberedKeys[] = {
    {1, Named::kHome, kNone},  {2, Named::kIns, kNone},  {3, Named::kDel, kNone},
    {4, Named::kEnd, kNone},   {5, Named::kPgUp, kNone}, {6, Named::kPgDn, kNone},
    {7, Named::kHome, kNone},  {8, Named::kEnd, kNone},
    {11, Named::kF1, kNone},   {12, Named::kF2, kNone},  {13, Named::kF3, kNone},
    {14, Named::kF4, kNone},   {15, Named::kF5, kNone},  {17, Named::kF6, kNone},
    {18, Named::kF7, kNone},   {19, Named::kF8, kNone},  {20, Named::kF9, kNone},
    {21, Named::kF10, kNone},  {23, Named::kF11, kNone}, {24, Named::kF12, kNone},
    {25, Named::kF3, kShift},  {26, Named::kF4, kShift}, {28, Named::kF5, kShift},
    {29, Named::kF6, kShift},  {31, Named::kF7, kShift}, {32, Named::kF8, kShift},
    {33, Named::kF9, kShift},
#if ADQ_DECODER_PLANT != 2
    {34, Named::kF10, kShift},
#endif
};

// The final byte after a key number: what it adds, and whether the keys
// that already carry Shift take it (rxvt sends those only with ~ and ^).
struct NumberSuffix {
  Byte final;
  std::uint8_t adds;
  bool on_shifted_keys;
};
constexpr NumberSuffix kNumberSuffixes[] = {
    {'~', kNone, true}, {'$', kShift, false}, {'^', kCtrl, true}, {'@', kCtrl | kShift, false},
};

struct LetterKey {
  Byte final;
  Named key;
  std::uint8_t modifiers;
};
// CSI and a letter, no parameters. These win over the SCO table below:
// rxvt's shifted arrows are a-d there, and xterm's Shift+Tab Z.
constexpr LetterKey kCsiLetters[] = {
    {'A', Named::kUp, kNone},      {'B', Named::kDown, kNone},   {'C', Named::kRight, kNone},
    {'D', Named::kLeft, kNone},    {'H', Named::kHome, kNone},   {'F', Named::kEnd, kNone},
    {'Z', Named::kBackTab, kNone}, {'a', Named::kUp, kShift},    {'b', Named::kDown, kShift},
    {'c', Named::kRight, kShift},  {'d', Named::kLeft, kShift},
};
// SS3 and a letter, no parameters; a-d are rxvt's Ctrl+arrows.
constexpr LetterKey kSs3Letters[] = {
    {'A', Named::kUp, kNone},     {'B', Named::kDown, kNone}, {'C', Named::kRight, kNone},
    {'D', Named::kLeft, kNone},   {'H', Named::kHome, kNone}, {'F', Named::kEnd, kNone},
    {'P', Named::kF1, kNone},     {'Q', Named::kF2, kNone},   {'R', Named::kF3, kNone},
    {'S', Named::kF4, kNone},     {'a', Named::kUp, kCtrl},   {'b', Named::kDown, kCtrl},
    {'c', Named::kRight, kCtrl},  {'d', Named::kLeft, kCtrl},
};
// CSI 1 ; m and a letter, SS3 m or SS3 1 ; m and a letter.
constexpr LetterKey kModifiedLetters[] = {
    {'A', Named::kUp, kNone},   {'B', Named::kDown, kNone}, {'C', Named::kRight, kNone},
    {'D', Named::kLeft, kNone}, {'H', Named::kHome, kNone}, {'F', Named::kEnd, kNone},
    {'P', Named::kF1, kNone},   {'Q', Named::kF2, kNone},   {'R', Named::kF3, kNone},
    {'S', Named::kF4, kNone},
};
// CSI [ and a letter: the Linux console's F1-F5.
constexpr LetterKey kLinuxLetters[] = {
    {'A', Named::kF1, kNone}, {'B', Named::kF2, kNone}, {'C', Named::kF3, kNone},
    {'D', Named::kF4, kNone}, {'E', Named::kF5, kNone},
};

// The SCO console: CSI and one byte per F1..F12, a row per modifier set.
struct FunctionRow {
  std::string_view finals;
  std::uint8_t modifiers;
};
constexpr FunctionRow kScoRows[] = {
    {"MNOPQRSTUVWX", kNone},
    {"YZabcdefghij", kShift},
    {"klmnopqrstuv", kCtrl},
    {"wxyz@[\\]^_`{", kCtrl | kShift},
};

// Continuation bytes a UTF-8 lead byte announces; 0 for a byte that cannot
// begin a multi-byte character.
int Utf8Continuations(Byte byte) {
  if (byte >= 0xc2 && byte <= 0xdf) return 1;
  if (byte >= 0xe0 && byte <= 0xef) return 2;
  if (byte >= 0xf0 && byte <= 0xf4) return 3;
  return 0;
}

bool IsFinal(Byte byte) { return byte >= 0x40 && byte <= 0x7e; }
bool IsParameter(Byte byte) { return byte >= 0x30 && byte <= 0x3f; }
bool IsIntermediate(Byte byte) { return byte >= 0x20 && byte <= 0x2f; }

// Keys take "", "n" or "n;m" in plain decimal; anything else is no key.
struct Numbers {
  int count = 0;
  int values[2] = {0, 0};
};
std::optional<Numbers> ParseNumbers(std::string_view text) {
  Numbers numbers;
  if (text.empty()) return numbers;
  for (;;) {
    if (numbers.count == 2) return std::nullopt;
    const std::size_t end = text.find(';');
    const std::string_view digits = text.substr(0, end);
    // Leading zeros are refused so that only the forms terminals send decode.
    if (digits.empty() || digits.size() > 3 || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
    int value = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
    }
    numbers.values[numbers.count++] = value;
    if (end == std::string_view::npos) return numbers;
    text.remove_prefix(end + 1);
  }
}

// xterm's modifier parameter, 2 to 16.
std::optional<std::uint8_t> ModifiersOf(int parameter) {
  if (parameter < (ADQ_DECODER_PLANT == 1 ? 1 : 2) || parameter > 16) return std::nullopt;
  const int bits = parameter - 1;
  std::uint8_t modifiers = static_cast<std::uint8_t>(bits & (kShift | kAlt | kCtrl));
  if (bits & 8) modifiers |= kAlt;
  return modifiers;
}

template <typename Row, std::size_t N>
const Row* FindFinal(const Row (&rows)[N], Byte final) {
  const auto it = std::find_if(std::begin(rows), std::end(rows), [final](const Row& row) { return row.final == final; });
  return it == std::end(rows) ? nullptr : it;
}

Decoded Letter(const LetterKey* letter, std::uint8_t extra = kNone) {
  if (!letter) return std::nullopt;
  return KeyWithModifiers{letter->key, static_cast<std::uint8_t>(letter->modifiers | extra)};
}

Decoded ModifiedLetter(Byte final, int parameter) {
  const auto modifiers = ModifiersOf(parameter);
  if (!modifiers) return std::nullopt;
  return Letter(FindFinal(kModifiedLetters, final), *modifiers);
}

Decoded ScoKey(Byte final) {
  for (const FunctionRow& row : kScoRows) {
    const std::size_t at = row.finals.find(static_cast<char>(final));
    if (at != std::string_view::npos) return KeyWithModifiers{FunctionKey(static_cast<int>(at)), row.modifiers};
  }
  return std::nullopt;
}

Decoded NumberedKeyOf(const Numbers& numbers, const NumberSuffix& suffix) {
  const int number = numbers.values[0];
  const auto it = std::find_if(std::begin(kNumberedKeys), std::end(kNumberedKeys),
                               [number](const NumberedKey& k) { return k.number == number; });
  if (it == std::end(kNumberedKeys)) return std::nullopt;
  const bool shifted = it->modifiers != kNone;
  if (shifted && !suffix.on_shifted_keys) return std::nullopt;
  if (numbers.count == 1) return KeyWithModifiers{it->key, static_cast<std::uint8_t>(it->modifiers | suffix.adds)};
  // A modifier parameter: xterm's form, only with ~ and the plain keys.
  if (suffix.final != '~' || shifted) return std::nullopt;
  const auto modifiers = ModifiersOf(numbers.values[1]);
  if (!modifiers) return std::nullopt;
  return KeyWithModifiers{it->key, *modifiers};
}

Decoded DecodeCsi(std::string_view parameters, Byte final) {
  const auto numbers = ParseNumbers(parameters);
  if (!numbers) return std::nullopt;
  // Without a number, '@' and '^' are SCO keys.
  const NumberSuffix* suffix = FindFinal(kNumberSuffixes, final);
  if (suffix && numbers->count > 0) return NumberedKeyOf(*numbers, *suffix);
  if (numbers->count == 0) {
    if (const LetterKey* letter = FindFinal(kCsiLetters, final)) return Letter(letter);
    return ScoKey(final);
  }
  if (numbers->count == 2 && numbers->values[0] == 1) return ModifiedLetter(final, numbers->values[1]);
  return std::nullopt;
}

Decoded DecodeSs3(std::string_view parameters, Byte final) {
  const auto numbers = ParseNumbers(parameters);
  if (!numbers) return std::nullopt;
  if (numbers->count == 0) return Letter(FindFinal(kSs3Letters, final));
  if (numbers->count == 1) return ModifiedLetter(final, numbers->values[0]);
  if (numbers->values[0] == 1) return ModifiedLetter(final, numbers->values[1]);
  return std::nullopt;
}

void Emit(Decoded decoded, bool alt, std::vector<Key>& keys) {
  if (!decoded) return;
  if (alt) decoded->modifiers |= kAlt;
  keys.push_back(ScanKey(PcScanCode(decoded->key, decoded->modifiers)));
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, Clock::time_point now, std::vector<Key>& keys) {
  // A token whose time ran out before these bytes came is settled first.
  Expire(now, keys);
  for (char c : bytes) {
    const Byte byte = static_cast<Byte>(c);
    if (!Take(byte, keys)) Take(byte, keys);  // from kGround, which takes every byte
  }
  if (state_ != State::kGround && !bytes.empty()) last_byte_at_ = now;
}

void KeyDecoder::Expire(Clock::time_point now, std::vector<Key>& keys) {
  const auto deadline = Deadline();
  if (!deadline || now < *deadline) return;
  if (state_ == State::kEscape) keys.push_back(Key(1, static_cast<char>(kEsc)));
  if (state_ == State::kEscapeEscape) keys.push_back(ScanKey(kScanAltEscape));
  Reset();
}

std::optional<KeyDecoder::Clock::time_point> KeyDecoder::Deadline() const {
  if (state_ == State::kGround) return std::nullopt;
  return last_byte_at_ + kEscapeTimeout;
}

std::size_t KeyDecoder::PendingBytes() const { return pending_.size(); }

bool KeyDecoder::Take(Byte byte, std::vector<Key>& keys) {
  switch (state_) {
    case State::kGround:
      if (byte == kEsc) {
        Enter(State::kEscape, byte);
      } else if (byte < 0x80) {
        keys.push_back(Key(1, static_cast<char>(byte)));
      } else if (const int continuations = Utf8Continuations(byte)) {
        Enter(State::kUtf8, byte);
        utf8_missing_ = continuations;
      }  // else a stray continuation or invalid byte: dropped
      return true;
    case State::kEscape:
    case State::kEscapeEscape:
      return TakeAfterEscape(byte, keys);
    case State::kCsi:
      return TakeCsi(byte, keys);
    case State::kCsiBracket: {
      const LetterKey* letter = FindFinal(kLinuxLetters, byte);
      const bool alt = alt_;
      Reset();
      if (!letter) return false;
      Emit(Letter(letter), alt, keys);
      return true;
    }
    case State::kSs3:
      return TakeSs3(byte, keys);
    case State::kUtf8:
      if (byte < 0x80 || byte > 0xbf) {
        Reset();
        return false;
      }
      Hold(byte);
      if (--utf8_missing_ == 0) Reset();  // a whole character: no key
      return true;
  }
  return true;
}

bool KeyDecoder::TakeAfterEscape(Byte byte, std::vector<Key>& keys) {
  const bool alt = state_ == State::kEscapeEscape;
  if (byte == '[' || byte == 'O') {
    Enter(byte == '[' ? State::kCsi : State::kSs3, byte);
    alt_ = alt;
    return true;
  }
  if (byte == kEsc) {
    if (!alt) {
      Enter(State::kEscapeEscape, byte);
      return true;
    }
    // A third ESC: the first two were Alt+Escape; this one starts anew.
    keys.push_back(ScanKey(kScanAltEscape));
    Reset();
    return false;
  }
  Reset();
  // A UTF-8 character or an invalid byte after ESC: no Alt code, no key, and
  // kGround swallows the rest of the character.
  if (byte >= 0x80) return false;
  // Alt and a character (a second ESC in front adds nothing); none if the
  // character has no Alt code, never the bare character.
  if (const Byte code = AltScanCode(static_cast<char>(byte))) keys.push_back(ScanKey(code));
  return true;
}

bool KeyDecoder::TakeCsi(Byte byte, std::vector<Key>& keys) {
  // rxvt ends its shifted keys with '$', an intermediate byte elsewhere.
  if (IsFinal(byte) || (byte == '$' && !intermediates_)) {
    if (byte == '[' && pending_.size() == body_start_) {
      Enter(State::kCsiBracket, byte);
      return true;
    }
    if (!intermediates_ && !overflowed_) Emit(DecodeCsi(Parameters(), byte), alt_, keys);
    if (ADQ_DECODER_PLANT == 3 && overflowed_) keys.push_back(Key(1, static_cast<char>(byte)));
    Reset();
    return true;
  }
  if (IsParameter(byte) || IsIntermediate(byte)) {
    intermediates_ = intermediates_ || IsIntermediate(byte);
    Hold(byte);
    return true;
  }
  Reset();
  return false;
}

bool KeyDecoder::TakeSs3(Byte byte, std::vector<Key>& keys) {
  if (IsFinal(byte)) {
    if (!overflowed_) Emit(DecodeSs3(Parameters(), byte), alt_, keys);
    Reset();
    return true;
  }
  if (IsParameter(byte)) {
    Hold(byte);
    return true;
  }
  Reset();
  return false;
}

void KeyDecoder::Enter(State state, Byte byte) {
  state_ = state;
  Hold(byte);
  body_start_ = pending_.size();
}

void KeyDecoder::Hold(Byte byte) {
  if (pending_.size() < kMostHeldBytes) {
    pending_.push_back(static_cast<char>(byte));
  } else {
    overflowed_ = true;
  }
}

std::string_view KeyDecoder::Parameters() const { return std::string_view(pending_).substr(body_start_); }

void KeyDecoder::Reset() {
  state_ = State::kGround;
  pending_.clear();
  body_start_ = 0;
  alt_ = false;
  intermediates_ = false;
  overflowed_ = false;
  utf8_missing_ = 0;
}

}  // namespace adq
