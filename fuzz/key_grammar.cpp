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

// "2".."16" in plain decimal: xterm's modifier parameter, as bits.
std::optional<int> XtermModifiers(std::string_view text) {
  if (text.empty() || text.size() > 2 || text[0] == '0') return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 2 || value > 16) return std::nullopt;
  const int bits = value - 1;
  return (bits & (kShift | kAlt | kCtrl)) | ((bits & 8) ? kAlt : 0);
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
  if (body.substr(0, 3) == "21;" && final == '~') return XtermModifiers(body.substr(3));
  if (body.substr(0, 3) == "34;" && final == '~') {
    if (const auto modifiers = XtermModifiers(body.substr(3))) return *modifiers | kShift;
  }
  if (body == "233" && final == 'z') return 0;
  if (body.substr(0, 4) == "233;" && final == 'z') return XtermModifiers(body.substr(4));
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

  // Three values after ESC [ M, in the X10 form a byte each from 0x20. A
  // continuation byte right after the three shows the UTF-8 form instead,
  // read from the first value again: each value a byte from 0x20, or a
  // two-byte UTF-8 character. A byte below 0x20 cuts the report, and
  // starts anew.
  void MouseReport() {
    const std::size_t start = i_;
    for (int values = 0; values < 3; ++values, ++i_) {
      if (!Continues(i_) || At(i_) < 0x20) return;
    }
    if (!Continues(i_) || !IsContinuation(At(i_))) return;
    i_ = start;
    for (int values = 0; values < 3 && Continues(i_); ++values) {
      const Byte value = At(i_);
      if (value < 0x20) return;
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
