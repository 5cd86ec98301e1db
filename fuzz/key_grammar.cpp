#include "fuzz/key_grammar.h"

#include <optional>

namespace adq::fuzz {
namespace {

using Byte = unsigned char;

constexpr Byte kEsc = 0x1b;
constexpr Byte kBel = 0x07;
constexpr long kSettleMs = 50;         // a pending token settles after this gap
constexpr std::size_t kMostHeld = 32;  // a sequence longer before its final byte is no key

bool IsAnswer(Byte b) { return b == 'Y' || b == 'y' || b == 'N' || b == 'n' || b == '\r'; }
bool IsParameter(Byte b) { return b >= 0x30 && b <= 0x3f; }
bool IsIntermediate(Byte b) { return b >= 0x20 && b <= 0x2f; }
bool IsFinal(Byte b) { return b >= 0x40 && b <= 0x7e; }
bool IsContinuation(Byte b) { return b >= 0x80 && b <= 0xbf; }
bool IsStringIntroducer(Byte b) { return b == 'P' || b == ']' || b == '_' || b == '^' || b == 'X'; }
bool IsNumber(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}
int Continuations(Byte lead) {
  if (lead >= 0xc2 && lead <= 0xdf) return 1;
  if (lead >= 0xe0 && lead <= 0xef) return 2;
  if (lead >= 0xf0 && lead <= 0xf4) return 3;
  return 0;
}

// Modifier bits of the grammar.
constexpr int kShift = 1, kAlt = 2, kCtrl = 4;

// A decimal number without a leading zero, as a body's numbers are.
std::optional<long> Decimal(std::string_view text) {
  if (text.empty() || text.size() > 6 || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  if (!IsNumber(text)) return std::nullopt;
  return std::stol(std::string(text));
}

// The modifier parameter: m from 1 to 256, then ":1" (a press) or nothing;
// its bits m - 1 as the grammar's: 1, 2 and 4 themselves, 8, 16 and 32 Alt,
// 64 and 128 nothing. Empty for any other text, a repeat or a release
// included.
std::optional<int> ModifierParameter(std::string_view text) {
  if (text.size() >= 2 && text.substr(text.size() - 2) == ":1") text.remove_suffix(2);
  const auto m = Decimal(text);
  if (!m || *m < 1 || *m > 256) return std::nullopt;
  const int bits = static_cast<int>(*m) - 1;
  return (bits & (kShift | kAlt | kCtrl)) | ((bits & (8 | 16 | 32)) ? kAlt : 0);
}

// The F10 forms: CSI body final, with an Alt ESC in front or not.
std::optional<int> CsiF10Modifiers(std::string_view body, Byte final) {
  if (body == "21") {
    if (final == '~') return 0;
    if (final == '$') return kShift;
    if (final == '^') return kCtrl;
    if (final == '@') return kCtrl | kShift;
  }
  if (body == "34") {
    if (final == '~') return kShift;
    if (final == '^') return kCtrl | kShift;
  }
  if (body.substr(0, 3) == "21;" && final == '~') return ModifierParameter(body.substr(3));
  if (body.substr(0, 3) == "34;" && final == '~') {
    if (const auto modifiers = ModifierParameter(body.substr(3))) return *modifiers | kShift;
  }
  if (body == "233" && final == 'z') return 0;
  if (body.substr(0, 4) == "233;" && final == 'z') return ModifierParameter(body.substr(4));
  if (body.empty()) {
    if (final == 'V') return 0;
    if (final == 'h') return kShift;
    if (final == 't') return kCtrl;
    if (final == '_') return kCtrl | kShift;
  }
  return std::nullopt;
}

// SS3 body final.
std::optional<int> Ss3F10Modifiers(std::string_view body, Byte final) {
  if (body.empty() && final == 'Y') return 0;
  return std::nullopt;
}

// The answer a key that types `code` gives with `modifiers`, if any: Alt
// takes every answer away, Ctrl every one but Enter's, Shift makes a
// letter a capital.
std::optional<char> CharacterAnswer(long code, int modifiers) {
  if (modifiers & kAlt) return std::nullopt;
  if (modifiers & kCtrl) return code == '\r' ? std::optional<char>('\r') : std::nullopt;
  if ((modifiers & kShift) && code >= 'a' && code <= 'z') code -= 'a' - 'A';
  if (code < 0 || code > 0x7f || !IsAnswer(static_cast<Byte>(code))) return std::nullopt;
  return static_cast<char>(code);
}

// `text` split at `separator`, every piece.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  for (std::size_t at; (at = text.find(separator)) != std::string_view::npos;) {
    pieces.push_back(text.substr(0, at));
    text.remove_prefix(at + 1);
  }
  pieces.push_back(text);
  return pieces;
}

constexpr long kKeypadEnter = 57414;  // the kitty protocol's number for it

// The answers of the kitty protocol's form, body "u": key[:shifted[:base]]
// [; [modifiers] [; text]], and of xterm's modifyOtherKeys, body "~":
// 27 ; modifiers ; key.
std::optional<char> CsiAnswer(std::string_view body, Byte final) {
  const std::vector<std::string_view> fields = Split(body, ';');
  if (final == '~') {
    if (fields.size() != 3 || fields[0] != "27") return std::nullopt;
    const auto modifiers = ModifierParameter(fields[1]);
    const auto code = Decimal(fields[2]);
    if (!modifiers || !code) return std::nullopt;
    return CharacterAnswer(*code, *modifiers);
  }
  if (final != 'u' || fields.size() > 3) return std::nullopt;
  const std::vector<std::string_view> keys = Split(fields[0], ':');
  if (keys.size() > 3) return std::nullopt;
  const auto code = Decimal(keys[0]);
  const std::optional<long> shifted = keys.size() > 1 ? Decimal(keys[1]) : std::nullopt;
  if (!code || (keys.size() > 1 && !keys[1].empty() && !shifted)) return std::nullopt;
  if (keys.size() > 2 && !keys[2].empty() && !Decimal(keys[2])) return std::nullopt;
  std::optional<int> modifiers = 0;
  if (fields.size() > 1 && !fields[1].empty()) modifiers = ModifierParameter(fields[1]);
  if (!modifiers) return std::nullopt;
  if (fields.size() > 2) {
    for (std::string_view text : Split(fields[2], ':')) {
      if (!text.empty() && !IsNumber(text)) return std::nullopt;
    }
  }
  if (*code == kKeypadEnter) return CharacterAnswer('\r', *modifiers);
  return CharacterAnswer((*modifiers & kShift) && shifted ? *shifted : *code, *modifiers);
}

// Keypad Enter: SS3 M, and its forms with a modifier parameter, CSI 1 ; m
// M, SS3 1 ; m M, SS3 m M.
std::optional<char> KeypadEnter(Byte introducer, std::string_view body, Byte final) {
  if (final != 'M') return std::nullopt;
  if (introducer == 'O' && body.empty()) return '\r';
  std::optional<int> modifiers;
  if (body.substr(0, 2) == "1;") modifiers = ModifierParameter(body.substr(2));
  if (!modifiers && introducer == 'O') modifiers = ModifierParameter(body);
  if (!modifiers) return std::nullopt;
  return CharacterAnswer('\r', *modifiers);
}

// The PC's F10 codes: Ctrl before Alt before Shift.
Key F10Key(int modifiers) {
  if (modifiers & kCtrl) return ScanKey(kScanCtrlF10);
  if (modifiers & kAlt) return ScanKey(kScanAltF10);
  if (modifiers & kShift) return ScanKey(kScanShiftF10);
  return ScanKey(kScanF10);
}

class Reader {
 public:
  Reader(std::string_view bytes, const std::vector<long>& arrival_ms)
      : bytes_(bytes), at_ms_(arrival_ms) {}

  std::vector<Key> Read() {
    while (i_ < bytes_.size()) Token();
    return keys_;
  }

 private:
  // Whether byte `j` can still belong to the token before it: there, and not
  // after a gap that settled the token.
  bool Continues(std::size_t j) const {
    return j < bytes_.size() && at_ms_[j] - at_ms_[j - 1] < kSettleMs;
  }
  Byte At(std::size_t j) const { return static_cast<Byte>(bytes_[j]); }

  void Token() {
    const Byte b = At(i_);
    if (b == kEsc) return Escape();
    ++i_;
    if (b < 0x80) {
      if (IsAnswer(b)) keys_.push_back(Key(1, static_cast<char>(b)));
      return;
    }
    // A UTF-8 character: its continuation bytes, as many as come; the byte
    // that cuts it short starts the next token.
    for (int left = Continuations(b); left > 0 && Continues(i_) && IsContinuation(At(i_)); --left)
      ++i_;
  }

  void Escape() {
    const std::size_t start = i_++;
    bool alt = false;
    if (Continues(i_) && At(i_) == kEsc) {
      ++i_;
      alt = true;
      // ESC ESC ESC: Alt+Escape, and the third starts anew.
      if (Continues(i_) && At(i_) == kEsc) return;
    }
    if (!Continues(i_)) return;  // Escape or Alt+Escape, settled by time or the end
    const Byte intro = At(i_);
    if (intro >= 0x80) return;  // the ESCs are dropped; the byte starts anew
    ++i_;
    if (IsStringIntroducer(intro)) return String(intro == ']');
    if (intro != '[' && intro != 'O') return;  // Alt and a character: no answer
    if (intro == '[' && Continues(i_) && At(i_) == '[') {
      // The Linux console's F1-F5: one more byte, A-E, or the token is dropped.
      ++i_;
      if (Continues(i_) && At(i_) >= 'A' && At(i_) <= 'E') ++i_;
      return;
    }
    if (intro == '[' && Continues(i_) && At(i_) == 'M') {
      ++i_;
      return MouseReport();
    }
    const std::size_t body = i_;
    for (; Continues(i_); ++i_) {
      const Byte c = At(i_);
      const std::string_view parameters = bytes_.substr(body, i_ - body);
      const bool final = IsFinal(c) || (intro == '[' && c == '$' && IsNumber(parameters));
      if (final) {
        const std::size_t held = i_ - start;
        ++i_;
        if (held > kMostHeld) return;
        const auto modifiers =
            intro == '[' ? CsiF10Modifiers(parameters, c) : Ss3F10Modifiers(parameters, c);
        if (modifiers) keys_.push_back(F10Key(*modifiers | (alt ? kAlt : 0)));
        auto answer = intro == '[' ? CsiAnswer(parameters, c) : std::nullopt;
        if (!answer) answer = KeypadEnter(intro, parameters, c);
        if (answer && !alt) keys_.push_back(Key(1, *answer));
        return;
      }
      if (IsParameter(c) || (intro == '[' && IsIntermediate(c))) continue;
      return;  // cut short: dropped, and the byte starts anew
    }
  }

  // A string's bytes, to the ESC that ends it (which starts the next token)
  // or, where a BEL ends it too, a BEL (which is its own); or to a gap.
  void String(bool bel_ends) {
    for (; Continues(i_); ++i_) {
      if (At(i_) == kEsc) return;
      if (bel_ends && At(i_) == kBel) {
        ++i_;
        return;
      }
    }
  }

  // Three values after ESC [ M: each a lead C2-DF and the continuation
  // after it (the UTF-8 form's), or any other byte but ESC. An ESC cuts the
  // report, and starts anew.
  void MouseReport() {
    for (int values = 0; values < 3 && Continues(i_); ++values) {
      const Byte value = At(i_);
      if (value == kEsc) return;
      ++i_;
      if (value >= 0xc2 && value <= 0xdf && Continues(i_) && IsContinuation(At(i_))) ++i_;
    }
  }

  std::string_view bytes_;
  const std::vector<long>& at_ms_;
  std::size_t i_ = 0;
  std::vector<Key> keys_;
};

}  // namespace

std::vector<Key> AnswersAndF10s(std::string_view bytes, const std::vector<long>& arrival_ms) {
  return Reader(bytes, arrival_ms).Read();
}

std::vector<Key> AnswersAndF10sAmong(const std::vector<Key>& keys) {
  std::vector<Key> counted;
  for (const Key& key : keys) {
    if ((key.size() == 1 && IsAnswer(static_cast<Byte>(key[0]))) || IsAbortKey(key))
      counted.push_back(key);
  }
  return counted;
}

}  // namespace adq::fuzz
