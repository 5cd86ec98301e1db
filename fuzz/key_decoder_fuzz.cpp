// libFuzzer target over the key decoder.
//
// The first byte picks the mode. Even: the rest is raw terminal input, read
// in pieces whose sizes and the time between them come from a control byte
// before each piece. Odd: the rest describes well-formed pieces of input
// (plain keys, complete escape sequences, Alt prefixes, lone Escapes, UTF-8
// characters), so that the answer keys that must come out are known exactly.
//
// Checked on every input: every key is one character or character 0 and a
// code; F10 comes out only where the input holds an F10 form; the bytes held
// back stay bounded; in the second mode, the answer keys (Y, y, N, n, Enter)
// that come out are exactly the plain ones typed, in order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal/key_decoder.h"

namespace {

using adq::Key;
using adq::KeyDecoder;
using Clock = KeyDecoder::Clock;
using std::chrono::milliseconds;

constexpr std::size_t kMostPendingBytes = 64;

void Check(bool condition) {
  if (!condition) std::abort();
}

bool IsAnswer(const Key& key) {
  return key == "Y" || key == "y" || key == "N" || key == "n" || key == "\r";
}

const std::string_view kAbortForms[] = {
    "\x1b[21~", "\x1b[21;", "\x1b[34~", "\x1b[21$", "\x1b[21^", "\x1b[34^",
    "\x1b[21@", "\x1b[V",   "\x1b[h",   "\x1b[t",   "\x1b[_",
};

bool HoldsAbortForm(std::string_view input) {
  for (std::string_view form : kAbortForms) {
    if (input.find(form) != std::string_view::npos) return true;
  }
  return false;
}

struct Run {
  KeyDecoder decoder;
  Clock::time_point now{};
  std::vector<Key> keys;
  std::string input;

  void Wait(milliseconds gap) {
    now += gap;
    if (auto deadline = decoder.Deadline(); deadline && *deadline <= now) decoder.Expire(now, keys);
  }
  void Feed(std::string_view bytes) {
    input += bytes;
    decoder.Feed(bytes, now, keys);
    Check(decoder.PendingBytes() <= kMostPendingBytes);
  }
  void Finish() {
    Wait(milliseconds(1000));
    Check(decoder.PendingBytes() == 0);
    Check(!decoder.Deadline());
    for (const Key& key : keys) {
      Check(key.size() == 1 || (key.size() == 2 && key[0] == '\0'));
    }
    bool abort_seen = false;
    for (const Key& key : keys) abort_seen = abort_seen || adq::IsAbortKey(key);
    if (abort_seen) Check(HoldsAbortForm(input));
  }
};

void RawInput(const std::uint8_t* data, std::size_t size) {
  Run run;
  std::size_t i = 0;
  while (i < size) {
    const std::uint8_t control = data[i++];
    const std::size_t piece = std::min<std::size_t>((control & 15) + 1, size - i);
    run.Wait(milliseconds((control >> 4) * 8));  // 0 to 120 ms
    run.Feed(std::string_view(reinterpret_cast<const char*>(data + i), piece));
    i += piece;
  }
  run.Finish();
}

// Reads the description of the second mode a byte at a time.
struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  bool More() const { return at < size; }
  std::uint8_t Next() { return at < size ? data[at++] : 0; }
};

// A byte from a range, picked by the next description byte.
char Pick(Reader& r, int first, int last) { return static_cast<char>(first + r.Next() % (last - first + 1)); }

std::string CompleteSequence(Reader& r) {
  std::string s = "\x1b";
  const std::uint8_t kind = r.Next();
  const bool csi = (kind & 2) == 0;
  if (kind & 1) s += '\x1b';  // Alt prefix
  s += csi ? "[" : "O";
  const int parameters = r.Next() % 6;
  for (int p = 0; p < parameters; ++p) s += Pick(r, 0x30, 0x3F);
  if (csi && (kind & 4)) {
    // An intermediate; not '$', which ends rxvt's shifted keys.
    const char c = Pick(r, 0x20, 0x2F);
    s += c == '$' ? ' ' : c;
  }
  s += Pick(r, 0x40, 0x7E);  // the final byte: may be Y or N
  return s;
}

void WellFormedInput(const std::uint8_t* data, std::size_t size) {
  Reader r{data, size};
  Run run;
  std::vector<Key> typed_answers;
  while (r.More()) {
    std::string piece;
    const std::uint8_t what = r.Next() % 6;
    if (what == 0 || what == 1) {  // a plain key
      char c = Pick(r, 0x00, 0x7F);
      if (c == '\x1b') c = 'y';
      piece = std::string(1, c);
      if (IsAnswer(piece)) typed_answers.push_back(piece);
    } else if (what == 2) {
      piece = CompleteSequence(r);
    } else if (what == 3) {  // Alt and a plain character
      char c = Pick(r, 0x20, 0x7E);
      if (c == '[' || c == 'O') c = 'n';
      piece = std::string("\x1b") + c;
    } else if (what == 4) {  // a lone Escape, alone long enough to count
      run.Feed("\x1b");
      run.Wait(KeyDecoder::kEscapeTimeout + milliseconds(r.Next() % 100));
      continue;
    } else {  // a two- or three-byte UTF-8 character
      const char32_t c = 0x80 + (r.Next() << 4 | r.Next()) % 0xF000;
      if (c < 0x800) {
        piece = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
      } else if (c < 0xD800 || c > 0xDFFF) {
        piece = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                 static_cast<char>(0x80 | (c & 0x3F))};
      }
    }
    // The piece arrives in reads split anywhere, all within one moment.
    std::size_t at = 0;
    while (at < piece.size()) {
      const std::size_t part = 1 + r.Next() % piece.size();
      run.Feed(std::string_view(piece).substr(at, part));
      at += part;
    }
    run.Wait(milliseconds(r.Next() % 4 == 0 ? 200 : 0));
  }
  run.Finish();
  std::vector<Key> answers;
  for (const Key& key : run.keys) {
    if (IsAnswer(key)) answers.push_back(key);
  }
  Check(answers == typed_answers);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  if (data[0] & 1) {
    WellFormedInput(data + 1, size - 1);
  } else {
    RawInput(data + 1, size - 1);
  }
  return 0;
}
