// libFuzzer target over the key decoder, judged by the key language's
// grammar (fuzz/README.md, key_grammar.cpp).
//
// The first byte picks the mode. Even: the rest is raw terminal input, read
// in pieces whose sizes and the time before each come from a control byte in
// front of it. Odd: the rest picks pieces the grammar names (answers, F10 in
// all its forms, keys with a character in the kitty protocol's and xterm's
// modifyOtherKeys forms, keypad Enter, other sequences, over-long and
// unfinished ones, lone Escapes with and without a gap, Alt and a
// character, UTF-8, mouse reports in every encoding, strings of every kind,
// reports), each split
// into reads at random, with gaps at random between them.
//
// The builds that prove the grammar finds faults compile the same target
// with a copy of the key table's source that has a fault planted
// (fuzz/CMakeLists.txt).
//
// Every input is fed three ways: as the mode has it (pieces and gaps), whole
// in one read, and a byte per read; each time the answers and F10s the
// decoder gives must be exactly those the grammar reads in the same bytes
// at the same times: none lost, none invented, in order. Besides: every key
// is one character or character 0 and a code, and the bytes held back stay
// bounded and are all settled in the end, and a read gives at most one key
// more than it has bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal/key_decoder.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/key_grammar.h"
#include "testing/key_decoder_probe.h"

namespace {

using adq::Key;
using adq::KeyDecoder;
using Clock = KeyDecoder::Clock;
using std::chrono::milliseconds;

constexpr std::size_t kMostPendingBytes = 64;

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "key decoder fuzz: %s\n", what);
  std::abort();
}

// What arrives: the bytes, each with the time of the read it came in.
struct Arrivals {
  std::string bytes;
  std::vector<long> at_ms;
  std::vector<std::size_t> read_ends;  // where each read ends in `bytes`

  void Read(std::string_view part, long at) {
    bytes += part;
    at_ms.insert(at_ms.end(), part.size(), at);
    read_ends.push_back(bytes.size());
  }
};

// Feeds the reads to a decoder at their times, settling whatever is due
// before each read as the console's wait does, and everything in the end.
std::vector<Key> Decode(const Arrivals& in) {
  KeyDecoder decoder;
  std::vector<Key> keys;
  const Clock::time_point start{};
  std::size_t from = 0;
  for (const std::size_t end : in.read_ends) {
    if (end == from) continue;
    const auto now = start + milliseconds(in.at_ms[from]);
    const std::size_t keys_before = keys.size();
    if (const auto deadline = decoder.Deadline(); deadline && *deadline <= now)
      decoder.Expire(now, keys);
    decoder.Feed(std::string_view(in.bytes).substr(from, end - from), now, keys);
    // The terminal reads one byte fewer than it has room for keys.
    Check(keys.size() - keys_before <= end - from + 1, "more keys than bytes read, and one");
    Check(adq::KeyDecoderProbe::PendingBytes(decoder) <= kMostPendingBytes,
          "too many bytes held back");
    from = end;
  }
  const long last_ms = in.at_ms.empty() ? 0 : in.at_ms.back();
  decoder.Expire(start + milliseconds(last_ms + 1000), keys);
  Check(adq::KeyDecoderProbe::PendingBytes(decoder) == 0 && !decoder.Deadline(),
        "bytes left pending after every deadline");
  for (const Key& key : keys)
    Check(key.size() == 1 || (key.size() == 2 && key[0] == '\0'), "malformed key");
  return keys;
}

void CheckAgainstGrammar(const Arrivals& in) {
  Check(adq::fuzz::AnswersAndF10sAmong(Decode(in)) == adq::fuzz::AnswersAndF10s(in.bytes, in.at_ms),
        "answers or F10s differ from the grammar's (pieces and gaps)");
  // The same bytes at one moment: whole, and a byte per read.
  Arrivals whole, bytewise;
  whole.Read(in.bytes, 0);
  for (const char c : in.bytes) bytewise.Read(std::string_view(&c, 1), 0);
  const std::vector<Key> expected = adq::fuzz::AnswersAndF10s(in.bytes, whole.at_ms);
  Check(adq::fuzz::AnswersAndF10sAmong(Decode(whole)) == expected,
        "answers or F10s differ from the grammar's (whole)");
  Check(adq::fuzz::AnswersAndF10sAmong(Decode(bytewise)) == expected,
        "answers or F10s differ from the grammar's (a byte per read)");
}

Arrivals RawInput(const std::uint8_t* data, std::size_t size) {
  Arrivals in;
  long now = 0;
  std::size_t i = 0;
  while (i < size) {
    const std::uint8_t control = data[i++];
    const std::size_t piece = std::min<std::size_t>((control & 15) + 1, size - i);
    now += (control >> 4) * 8;  // 0 to 120 ms, either side of the Escape timeout
    in.Read(std::string_view(reinterpret_cast<const char*>(data + i), piece), now);
    i += piece;
  }
  return in;
}

// The second mode's description.
using Reader = adq::fuzz::FuzzInput;

constexpr std::string_view kAnswers = "YyNn\r";

std::string Parameters(Reader& r, int count) {
  std::string s;
  for (int p = 0; p < count; ++p) s += r.Next() % 2 ? r.Byte('0', '9') : r.Byte(0x30, 0x3f);
  return s;
}

// A modifier parameter: xterm's and kitty's, those next to them, and at
// times an event type (a press, a repeat, a release, or none of those).
std::string ModifierParameter(Reader& r) {
  static constexpr std::string_view kEdges[] = {"0",   "1",   "16",  "17", "33", "65",
                                                "129", "256", "257", "02", ""};
  std::string s = r.Next() % 2 ? std::to_string(r.Next() % 20)
                               : std::string(kEdges[r.Next() % std::size(kEdges)]);
  if (r.Next() % 3 == 0) s += std::string(":") + r.Pick("11230");
  return s;
}

// F10 in the forms terminals send, and their near misses.
std::string F10Form(Reader& r) {
  static constexpr std::string_view kForms[] = {
      "[21~", "[34~", "[21$", "[21^",  "[21@", "[34^", "[V",    "[h",    "[t",    "[_", "[34$",
      "[34@", "[21;", "[34;", "[021~", "O21~", "OY",   "[233z", "[233;", "O1;5Y", "[Y", "[1;2Y"};
  std::string s = r.Next() % 4 == 0 ? "\x1b\x1b" : "\x1b";
  const std::string_view form = kForms[r.Next() % std::size(kForms)];
  s += form;
  // A modifier parameter, and the final byte after it.
  if (form.back() == ';') s += ModifierParameter(r) + r.Pick("~~~z$^@");
  return s;
}

// A key with a character in the kitty keyboard protocol's form and xterm's
// modifyOtherKeys, keypad Enter in its forms, and their near misses: the
// codes of the answers' keys and their neighbours, shifted keys, modifiers,
// event types, texts.
std::string CharacterForm(Reader& r) {
  static constexpr std::string_view kCodes[] = {"121", "110", "89", "78",    "13",  "109",
                                                "77",  "99",  "0",  "57414", "233", "0121"};
  const auto code = [&r] {
    return r.Next() % 4 ? std::string(kCodes[r.Next() % std::size(kCodes)])
                        : std::to_string(r.Next() % 130);
  };
  std::string s = r.Next() % 4 == 0 ? "\x1b\x1b[" : "\x1b[";
  switch (r.Next() % 4) {
    case 0:  // xterm's modifyOtherKeys
      s += "27;" + ModifierParameter(r) + ";" + code() + "~";
      break;
    case 1: {  // keypad Enter in the keypad's application mode, and its 9 and .
      static constexpr std::string_view kEnters[] = {"OM", "O2M", "O1;5M", "[1;2M",
                                                     "[M", "Oy",  "On",    "O5y"};
      s.pop_back();
      s += kEnters[r.Next() % std::size(kEnters)];
      if (r.Next() % 4 == 0) s.insert(s.size() - 1, ";" + ModifierParameter(r));
      break;
    }
    default:  // kitty's, and xterm's formatOtherKeys
      s += code();
      if (r.Next() % 3 == 0) s += ":" + (r.Next() % 2 ? code() : "");
      if (r.Next() % 4 == 0) s += ":" + code();
      if (r.Next() % 2) s += ";" + ModifierParameter(r);
      if (r.Next() % 4 == 0) s += ";" + code();
      s += r.Next() % 8 ? 'u' : r.Pick("~M");
      break;
  }
  return s;
}

// A byte of a report or string's text: often an answer's letter, which must
// not leak.
char TextByte(Reader& r) {
  switch (r.Next() % 4) {
    case 0:
      return r.Pick("YyNn\r");
    case 1:
      return r.Byte(0x20, 0x7e);
    case 2:
      return r.Byte(0x80, 0xff);
    default:
      return r.Byte(0x00, 0x1f);
  }
}

// The UTF-8 form of a mouse report's value (1005): one byte below 128, two
// from there.
std::string Utf8Value(int value) {
  if (value < 0x80) return std::string(1, static_cast<char>(value));
  return {static_cast<char>(0xC0 | (value >> 6)), static_cast<char>(0x80 | (value & 0x3F))};
}

// A mouse report in one of the encodings terminals send, at times cut short.
// X10's values: an answer's letter, any byte a position gives, xterm's 0
// past the window's end, and the control bytes rxvt's sums wrap to.
std::string MouseReport(Reader& r) {
  const auto value = [&r] {
    switch (r.Next() % 8) {
      case 0:
        return 0;
      case 1:
        return r.Range(0x01, 0x1f);
      case 2:
      case 3:
        return static_cast<int>(r.Pick("YyNn"));
      default:
        return r.Range(0x20, 0xff);
    }
  };
  std::string s = "\x1b[";
  switch (r.Next() % 4) {
    case 0:  // X10 and normal tracking: three bytes
      s += 'M';
      for (int i = 0; i < 3; ++i) s += static_cast<char>(value());
      break;
    case 1:  // UTF-8 (1005): from 96 two bytes, the row at times an answer's letter
      s += 'M';
      for (int i = 0; i < 3; ++i) {
        const bool letter = i == 2 && r.Next() % 2;
        const int wide = 32 + (r.Next() << 8 | r.Next()) % 2016;
        s += Utf8Value(letter ? r.Pick("YyNn") : r.Next() % 2 ? value() : wide);
      }
      break;
    case 2:  // urxvt (1015)
      s += std::to_string(value()) + ";" + std::to_string(r.Range(1, 300)) + ";" +
           std::to_string(r.Range(1, 300)) + "M";
      break;
    default:  // SGR (1006)
      s += "<" + std::to_string(r.Range(0, 127)) + ";" + std::to_string(r.Range(1, 300)) + ";" +
           std::to_string(r.Range(1, 300)) + r.Pick("Mm");
      break;
  }
  if (r.Next() % 4 == 0) s.resize(s.size() - 1 - r.Next() % 3);  // cut short
  return s;
}

// A DCS, OSC, APC, PM or SOS string: its text, then ST, BEL, the next key,
// or nothing.
std::string String(Reader& r) {
  std::string s = r.Next() % 4 == 0 ? "\x1b\x1b" : "\x1b";
  s += r.Pick("P]_^X");
  for (int i = r.Range(0, 12); i > 0; --i) {
    const char c = TextByte(r);
    if (c != '\x1b') s += c;
  }
  switch (r.Next() % 4) {
    case 0:
      s += "\x1b\\";
      break;
    case 1:
      s += '\a';
      break;
    case 2:
      s += F10Form(r);
      break;
    default:
      break;  // unterminated; the gap after it decides
  }
  return s;
}

// Replies terminals send to queries: no keys.
std::string Report(Reader& r) {
  static constexpr std::string_view kReports[] = {
      "\x1b[?2004;2$y", "\x1b[4;1$y", "\x1b[12;40R",   "\x1b[?64;1;2c", "\x1b[>41;388;0c",
      "\x1b[I",         "\x1b[O",     "\x1b[8;25;80t", "\x1b[21$y",     "\x1b[?1;2$"};
  return std::string(kReports[r.Next() % std::size(kReports)]);
}

std::string Sequence(Reader& r, int most_parameters) {
  std::string s = r.Next() % 4 == 0 ? "\x1b\x1b" : "\x1b";
  s += r.Next() % 3 ? '[' : 'O';
  s += Parameters(r, r.Next() % (most_parameters + 1));
  if (r.Next() % 4 == 0) s += r.Byte(0x20, 0x2f);  // an intermediate (or rxvt's '$')
  // The final byte: often an answer's letter, which must not leak.
  s += r.Next() % 2 ? r.Pick("YyNn~V_ht") : r.Byte(0x40, 0x7e);
  return s;
}

// Longer before its final byte than any key: scanned to its end, no key.
std::string OverLong(Reader& r) {
  std::string s = r.Next() % 2 ? "\x1b[" : "\x1bO";
  s += Parameters(r, 28 + r.Next() % 40);
  s += r.Pick("YyNn~V");
  return s;
}

// A sequence cut short by a byte that can't go on it, or left to time out.
std::string Unfinished(Reader& r) {
  std::string s = r.Pick("[O") == '[' ? "\x1b[" : "\x1bO";
  s += Parameters(r, r.Next() % 6);
  if (r.Next() % 2) s += r.Pick("\r\x1b\x7f\x03\xc3");
  return s;
}

std::string Utf8(Reader& r) {
  const char32_t c = 0x80 + (r.Next() << 8 | r.Next()) % 0xF000;
  std::string s;
  if (c < 0x800) {
    s = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
  } else {
    s = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
         static_cast<char>(0x80 | (c & 0x3F))};
  }
  if (r.Next() % 4 == 0) s.pop_back();  // cut short
  return s;
}

Arrivals StructuredInput(const std::uint8_t* data, std::size_t size) {
  Reader r{data, size};
  Arrivals in;
  long now = 0;
  while (r.More()) {
    std::string piece;
    switch (r.Next() % 13) {
      case 0:
        piece = std::string(1, r.Pick(kAnswers));
        break;
      case 1:
        piece = std::string(1, r.Byte(0x00, 0x7f));
        break;
      case 2:
        piece = F10Form(r);
        break;
      case 3:
        piece = Sequence(r, 8);
        break;
      case 4:
        piece = OverLong(r);
        break;
      case 5:
        piece = Unfinished(r);
        break;
      case 6:
        piece = "\x1b";
        break;  // a lone Escape; the gap after it decides
      case 7:
        piece = std::string("\x1b") + r.Byte(0x20, 0x7e);
        break;
      case 8:
        piece = MouseReport(r);
        break;
      case 9:
        piece = String(r);
        break;
      case 10:
        piece = Report(r);
        break;
      case 11:
        piece = CharacterForm(r);
        break;
      default:
        piece = Utf8(r);
        break;
    }
    // The piece arrives in reads split anywhere, a few ms apart at most.
    for (std::size_t at = 0; at < piece.size();) {
      const std::size_t part = 1 + r.Next() % piece.size();
      in.Read(std::string_view(piece).substr(at, part), now);
      at += part;
      now += r.Next() % 8 == 0 ? 10 : 0;
    }
    // Then a gap: none, just short of the timeout, just past it, or long.
    static constexpr long kGaps[] = {0, 0, 0, 49, 50, 51, 200};
    now += kGaps[r.Next() % std::size(kGaps)];
  }
  return in;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  CheckAgainstGrammar(data[0] & 1 ? StructuredInput(data + 1, size - 1)
                                  : RawInput(data + 1, size - 1));
  return 0;
}
