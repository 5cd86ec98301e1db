// Every byte sequence a terminal sends for a key, one row each beside the
// key and modifiers it stands for: searching this file for the bytes finds
// the key. A row marked kModifiable stands for xterm's forms with a
// modifier parameter too, made from it when the program is compiled
// (ModifiedForms, below); every other form is written out.
//
// The decoder (key_decoder.h) cuts the input into tokens and looks each
// finished CSI or SS3 token up here whole; what is not here is no key.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/pc_keyboard.h"

namespace adq {

// A row's modifiers are PcModifiers, and this mark: xterm's forms with a
// modifier parameter m (2 to 16; its bits, m - 1: 1 Shift, 2 Alt, 4 Ctrl,
// 8 Meta, counted as Alt) stand for the key with those modifiers added.
inline constexpr std::uint8_t kModifiable = 0x80;

struct KeyRow {
  std::string_view bytes;
  PcKey key;
  std::uint8_t modifiers;
};

// clang-format off
inline constexpr KeyRow kKeyRows[] = {
    // xterm and most terminals since (VTE, Konsole, kitty, foot, Alacritty,
    // st, iTerm2, mintty, PuTTY, Windows Terminal, tmux, screen; the Linux
    // console; vt420pc and vt510pc).
    {"\x1b[1~", PcKey::kHome, kModifiable},
    {"\x1b[2~", PcKey::kIns, kModifiable},
    {"\x1b[3~", PcKey::kDel, kModifiable},
    {"\x1b[4~", PcKey::kEnd, kModifiable},
    {"\x1b[5~", PcKey::kPgUp, kModifiable},
    {"\x1b[6~", PcKey::kPgDn, kModifiable},
    {"\x1b[7~", PcKey::kHome, kModifiable},  // rxvt
    {"\x1b[8~", PcKey::kEnd, kModifiable},   // rxvt
    {"\x1b[11~", PcKey::kF1, kModifiable},
    {"\x1b[12~", PcKey::kF2, kModifiable},
    {"\x1b[13~", PcKey::kF3, kModifiable},
    {"\x1b[14~", PcKey::kF4, kModifiable},
    {"\x1b[15~", PcKey::kF5, kModifiable},
    {"\x1b[17~", PcKey::kF6, kModifiable},
    {"\x1b[18~", PcKey::kF7, kModifiable},
    {"\x1b[19~", PcKey::kF8, kModifiable},
    {"\x1b[20~", PcKey::kF9, kModifiable},
    {"\x1b[21~", PcKey::kF10, kModifiable},
    {"\x1b[23~", PcKey::kF11, kModifiable},
    {"\x1b[24~", PcKey::kF12, kModifiable},
    // F13 to F20: Shift+F3 to Shift+F10 in rxvt, xterm's VT220 keyboard and
    // vt420pc/vt510pc, which add the modifier parameter (34;5~ is
    // Ctrl+Shift+F10).
    {"\x1b[25~", PcKey::kF3, kPcShift | kModifiable},
    {"\x1b[26~", PcKey::kF4, kPcShift | kModifiable},
    {"\x1b[28~", PcKey::kF5, kPcShift | kModifiable},
    {"\x1b[29~", PcKey::kF6, kPcShift | kModifiable},
    {"\x1b[31~", PcKey::kF7, kPcShift | kModifiable},
    {"\x1b[32~", PcKey::kF8, kPcShift | kModifiable},
    {"\x1b[33~", PcKey::kF9, kPcShift | kModifiable},
    {"\x1b[34~", PcKey::kF10, kPcShift | kModifiable},
    // rxvt: $ for Shift, ^ for Ctrl, @ for Ctrl+Shift.
    {"\x1b[1$", PcKey::kHome, kPcShift},
    {"\x1b[2$", PcKey::kIns, kPcShift},
    {"\x1b[3$", PcKey::kDel, kPcShift},
    {"\x1b[4$", PcKey::kEnd, kPcShift},
    {"\x1b[5$", PcKey::kPgUp, kPcShift},
    {"\x1b[6$", PcKey::kPgDn, kPcShift},
    {"\x1b[7$", PcKey::kHome, kPcShift},
    {"\x1b[8$", PcKey::kEnd, kPcShift},
    {"\x1b[11$", PcKey::kF1, kPcShift},
    {"\x1b[12$", PcKey::kF2, kPcShift},
    {"\x1b[13$", PcKey::kF3, kPcShift},
    {"\x1b[14$", PcKey::kF4, kPcShift},
    {"\x1b[15$", PcKey::kF5, kPcShift},
    {"\x1b[17$", PcKey::kF6, kPcShift},
    {"\x1b[18$", PcKey::kF7, kPcShift},
    {"\x1b[19$", PcKey::kF8, kPcShift},
    {"\x1b[20$", PcKey::kF9, kPcShift},
    {"\x1b[21$", PcKey::kF10, kPcShift},
    {"\x1b[23$", PcKey::kF11, kPcShift},
    {"\x1b[24$", PcKey::kF12, kPcShift},
    {"\x1b[1^", PcKey::kHome, kPcCtrl},
    {"\x1b[2^", PcKey::kIns, kPcCtrl},
    {"\x1b[3^", PcKey::kDel, kPcCtrl},
    {"\x1b[4^", PcKey::kEnd, kPcCtrl},
    {"\x1b[5^", PcKey::kPgUp, kPcCtrl},
    {"\x1b[6^", PcKey::kPgDn, kPcCtrl},
    {"\x1b[7^", PcKey::kHome, kPcCtrl},
    {"\x1b[8^", PcKey::kEnd, kPcCtrl},
    {"\x1b[11^", PcKey::kF1, kPcCtrl},
    {"\x1b[12^", PcKey::kF2, kPcCtrl},
    {"\x1b[13^", PcKey::kF3, kPcCtrl},
    {"\x1b[14^", PcKey::kF4, kPcCtrl},
    {"\x1b[15^", PcKey::kF5, kPcCtrl},
    {"\x1b[17^", PcKey::kF6, kPcCtrl},
    {"\x1b[18^", PcKey::kF7, kPcCtrl},
    {"\x1b[19^", PcKey::kF8, kPcCtrl},
    {"\x1b[20^", PcKey::kF9, kPcCtrl},
    {"\x1b[21^", PcKey::kF10, kPcCtrl},
    {"\x1b[23^", PcKey::kF11, kPcCtrl},
    {"\x1b[24^", PcKey::kF12, kPcCtrl},
    {"\x1b[25^", PcKey::kF3, kPcCtrl | kPcShift},
    {"\x1b[26^", PcKey::kF4, kPcCtrl | kPcShift},
    {"\x1b[28^", PcKey::kF5, kPcCtrl | kPcShift},
    {"\x1b[29^", PcKey::kF6, kPcCtrl | kPcShift},
    {"\x1b[31^", PcKey::kF7, kPcCtrl | kPcShift},
    {"\x1b[32^", PcKey::kF8, kPcCtrl | kPcShift},
    {"\x1b[33^", PcKey::kF9, kPcCtrl | kPcShift},
    {"\x1b[34^", PcKey::kF10, kPcCtrl | kPcShift},
    {"\x1b[1@", PcKey::kHome, kPcCtrl | kPcShift},
    {"\x1b[2@", PcKey::kIns, kPcCtrl | kPcShift},
    {"\x1b[3@", PcKey::kDel, kPcCtrl | kPcShift},
    {"\x1b[4@", PcKey::kEnd, kPcCtrl | kPcShift},
    {"\x1b[5@", PcKey::kPgUp, kPcCtrl | kPcShift},
    {"\x1b[6@", PcKey::kPgDn, kPcCtrl | kPcShift},
    {"\x1b[7@", PcKey::kHome, kPcCtrl | kPcShift},
    {"\x1b[8@", PcKey::kEnd, kPcCtrl | kPcShift},
    {"\x1b[11@", PcKey::kF1, kPcCtrl | kPcShift},
    {"\x1b[12@", PcKey::kF2, kPcCtrl | kPcShift},
    {"\x1b[13@", PcKey::kF3, kPcCtrl | kPcShift},
    {"\x1b[14@", PcKey::kF4, kPcCtrl | kPcShift},
    {"\x1b[15@", PcKey::kF5, kPcCtrl | kPcShift},
    {"\x1b[17@", PcKey::kF6, kPcCtrl | kPcShift},
    {"\x1b[18@", PcKey::kF7, kPcCtrl | kPcShift},
    {"\x1b[19@", PcKey::kF8, kPcCtrl | kPcShift},
    {"\x1b[20@", PcKey::kF9, kPcCtrl | kPcShift},
    {"\x1b[21@", PcKey::kF10, kPcCtrl | kPcShift},
    {"\x1b[23@", PcKey::kF11, kPcCtrl | kPcShift},
    {"\x1b[24@", PcKey::kF12, kPcCtrl | kPcShift},

    // Cursor keys as CSI, and as SS3 in the cursor keys' application mode;
    // with modifiers always CSI 1;m, in older terminals SS3 m or SS3 1;m.
    {"\x1b[A", PcKey::kUp, kModifiable},
    {"\x1b[B", PcKey::kDown, kModifiable},
    {"\x1b[C", PcKey::kRight, kModifiable},
    {"\x1b[D", PcKey::kLeft, kModifiable},
    {"\x1b[H", PcKey::kHome, kModifiable},
    {"\x1b[F", PcKey::kEnd, kModifiable},
    {"\x1bOA", PcKey::kUp, kModifiable},
    {"\x1bOB", PcKey::kDown, kModifiable},
    {"\x1bOC", PcKey::kRight, kModifiable},
    {"\x1bOD", PcKey::kLeft, kModifiable},
    {"\x1bOH", PcKey::kHome, kModifiable},
    {"\x1bOF", PcKey::kEnd, kModifiable},
    {"\x1b[Z", PcKey::kBackTab, kPcNone},
    // rxvt: Shift and Ctrl with the cursor keys.
    {"\x1b[a", PcKey::kUp, kPcShift},
    {"\x1b[b", PcKey::kDown, kPcShift},
    {"\x1b[c", PcKey::kRight, kPcShift},
    {"\x1b[d", PcKey::kLeft, kPcShift},
    {"\x1bOa", PcKey::kUp, kPcCtrl},
    {"\x1bOb", PcKey::kDown, kPcCtrl},
    {"\x1bOc", PcKey::kRight, kPcCtrl},
    {"\x1bOd", PcKey::kLeft, kPcCtrl},

    // F1 to F4 as SS3 (xterm, VTE and most), and PuTTY's "VT100+" function
    // keys on to F12.
    {"\x1bOP", PcKey::kF1, kModifiable},
    {"\x1bOQ", PcKey::kF2, kModifiable},
    {"\x1bOR", PcKey::kF3, kModifiable},
    {"\x1bOS", PcKey::kF4, kModifiable},
    {"\x1bOT", PcKey::kF5, kPcNone},
    {"\x1bOU", PcKey::kF6, kPcNone},
    {"\x1bOV", PcKey::kF7, kPcNone},
    {"\x1bOW", PcKey::kF8, kPcNone},
    {"\x1bOX", PcKey::kF9, kPcNone},
    {"\x1bOY", PcKey::kF10, kPcNone},
    {"\x1bOZ", PcKey::kF11, kPcNone},
    {"\x1bO[", PcKey::kF12, kPcNone},

    // The Linux console's F1 to F5.
    {"\x1b[[A", PcKey::kF1, kPcNone},
    {"\x1b[[B", PcKey::kF2, kPcNone},
    {"\x1b[[C", PcKey::kF3, kPcNone},
    {"\x1b[[D", PcKey::kF4, kPcNone},
    {"\x1b[[E", PcKey::kF5, kPcNone},

    // Sun function keys: the Sun console, and xterm -sf.
    {"\x1b[224z", PcKey::kF1, kModifiable},
    {"\x1b[225z", PcKey::kF2, kModifiable},
    {"\x1b[226z", PcKey::kF3, kModifiable},
    {"\x1b[227z", PcKey::kF4, kModifiable},
    {"\x1b[228z", PcKey::kF5, kModifiable},
    {"\x1b[229z", PcKey::kF6, kModifiable},
    {"\x1b[230z", PcKey::kF7, kModifiable},
    {"\x1b[231z", PcKey::kF8, kModifiable},
    {"\x1b[232z", PcKey::kF9, kModifiable},
    {"\x1b[233z", PcKey::kF10, kModifiable},

    // The SCO console: one final byte for each function key and modifier
    // set. Left out where another terminal's key has the bytes: Shift+F2 to
    // Shift+F6 (ESC [ Z, a to d, above) and Ctrl+Shift+F6 (ESC [ [, the
    // start of the Linux console's keys). ESC [ M, F1, also begins a mouse
    // report (key_decoder.h).
    {"\x1b[M", PcKey::kF1, kPcNone},
    {"\x1b[N", PcKey::kF2, kPcNone},
    {"\x1b[O", PcKey::kF3, kPcNone},
    {"\x1b[P", PcKey::kF4, kPcNone},
    {"\x1b[Q", PcKey::kF5, kPcNone},
    {"\x1b[R", PcKey::kF6, kPcNone},
    {"\x1b[S", PcKey::kF7, kPcNone},
    {"\x1b[T", PcKey::kF8, kPcNone},
    {"\x1b[U", PcKey::kF9, kPcNone},
    {"\x1b[V", PcKey::kF10, kPcNone},
    {"\x1b[W", PcKey::kF11, kPcNone},
    {"\x1b[X", PcKey::kF12, kPcNone},
    {"\x1b[Y", PcKey::kF1, kPcShift},
    {"\x1b[e", PcKey::kF7, kPcShift},
    {"\x1b[f", PcKey::kF8, kPcShift},
    {"\x1b[g", PcKey::kF9, kPcShift},
    {"\x1b[h", PcKey::kF10, kPcShift},
    {"\x1b[i", PcKey::kF11, kPcShift},
    {"\x1b[j", PcKey::kF12, kPcShift},
    {"\x1b[k", PcKey::kF1, kPcCtrl},
    {"\x1b[l", PcKey::kF2, kPcCtrl},
    {"\x1b[m", PcKey::kF3, kPcCtrl},
    {"\x1b[n", PcKey::kF4, kPcCtrl},
    {"\x1b[o", PcKey::kF5, kPcCtrl},
    {"\x1b[p", PcKey::kF6, kPcCtrl},
    {"\x1b[q", PcKey::kF7, kPcCtrl},
    {"\x1b[r", PcKey::kF8, kPcCtrl},
    {"\x1b[s", PcKey::kF9, kPcCtrl},
    {"\x1b[t", PcKey::kF10, kPcCtrl},
    {"\x1b[u", PcKey::kF11, kPcCtrl},
    {"\x1b[v", PcKey::kF12, kPcCtrl},
    {"\x1b[w", PcKey::kF1, kPcCtrl | kPcShift},
    {"\x1b[x", PcKey::kF2, kPcCtrl | kPcShift},
    {"\x1b[y", PcKey::kF3, kPcCtrl | kPcShift},
    {"\x1b[z", PcKey::kF4, kPcCtrl | kPcShift},
    {"\x1b[@", PcKey::kF5, kPcCtrl | kPcShift},
    {"\x1b[\\", PcKey::kF7, kPcCtrl | kPcShift},
    {"\x1b[]", PcKey::kF8, kPcCtrl | kPcShift},
    {"\x1b[^", PcKey::kF9, kPcCtrl | kPcShift},
    {"\x1b[_", PcKey::kF10, kPcCtrl | kPcShift},
    {"\x1b[`", PcKey::kF11, kPcCtrl | kPcShift},
    {"\x1b[{", PcKey::kF12, kPcCtrl | kPcShift},
};
// clang-format on

// What the decoder reads keys with: the key rows, every form written out and
// sorted by bytes, and the tokens that are no key at all.
struct KeyTable {
  struct Entry {
    static constexpr std::size_t kMostBytes = 12;
    std::array<char, kMostBytes> text{};
    std::uint8_t size = 0;
    PcKey key{};
    std::uint8_t modifiers = kPcNone;
    constexpr std::string_view bytes() const { return {text.data(), size}; }
  };
  std::span<const Entry> keys;
  // The bytes after ESC that begin a string (DCS, OSC, APC, PM, SOS), which
  // runs to the next ESC (the ST that ends it, ESC \, or whatever comes
  // next) and is ignored whole; and those whose string a BEL ends too (OSC).
  std::string_view string_introducers;
  std::string_view bel_ended_strings;
  // The key whose bytes a mouse report begins with (X10 and normal
  // tracking, and its UTF-8 form).
  std::string_view mouse_report;

  // The row whose bytes are exactly `bytes`, or null.
  const Entry* Find(std::string_view bytes) const;
};

// The table the terminal console reads keys with.
const KeyTable& TerminalKeyTable();

// --- How the rows are written out, at compile time ---

namespace key_table_detail {

inline constexpr int kFirstModifier = 2, kLastModifier = 16;

// xterm's parameter m as modifier bits.
constexpr std::uint8_t ModifiersOf(int m) {
  const int bits = m - 1;
  return static_cast<std::uint8_t>((bits & (kPcShift | kPcAlt | kPcCtrl)) | ((bits & 8) ? kPcAlt : 0));
}

constexpr KeyTable::Entry MakeEntry(std::string_view a, std::string_view b, std::string_view c, PcKey key,
                                std::uint8_t modifiers) {
  KeyTable::Entry made;
  for (std::string_view part : {a, b, c}) {
    for (char byte : part) made.text[made.size++] = byte;
  }
  made.key = key;
  made.modifiers = static_cast<std::uint8_t>(modifiers & ~kModifiable);
  return made;
}

constexpr std::string_view Digits(int m) {
  constexpr std::string_view kDigits[] = {"2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16"};
  return kDigits[m - kFirstModifier];
}

// How many forms a row stands for, and each of them: the row itself, then
// for a modifiable row, with m from 2 to 16,
//   ESC [ n ~  ->  ESC [ n ; m ~          (any CSI: the number, then ; m)
//   ESC [ A    ->  ESC [ 1 ; m A          (a CSI without a number: 1 ; m)
//   ESC O P    ->  ESC [ 1 ; m P, ESC O 1 ; m P, ESC O m P
constexpr std::size_t FormsOf(const KeyRow& row) {
  if (!(row.modifiers & kModifiable)) return 1;
  const bool ss3 = row.bytes[1] == 'O';
  return 1 + (kLastModifier - kFirstModifier + 1) * (ss3 ? 3 : 1);
}

template <typename Out>
constexpr void WriteForms(const KeyRow& row, Out& out, std::size_t& at) {
  out[at++] = MakeEntry(row.bytes, {}, {}, row.key, row.modifiers);
  if (!(row.modifiers & kModifiable)) return;
  const std::string_view body = row.bytes.substr(2, row.bytes.size() - 3);
  const std::string_view final = row.bytes.substr(row.bytes.size() - 1);
  const bool ss3 = row.bytes[1] == 'O';
  for (int m = kFirstModifier; m <= kLastModifier; ++m) {
    const auto modifiers = static_cast<std::uint8_t>(row.modifiers | ModifiersOf(m));
    char parameters[8] = {};
    std::size_t size = 0;
    for (char c : body.empty() ? std::string_view("1") : body) parameters[size++] = c;
    parameters[size++] = ';';
    for (char c : Digits(m)) parameters[size++] = c;
    const std::string_view numbered(parameters, size);  // "n;m"
    out[at++] = MakeEntry("\x1b[", numbered, final, row.key, modifiers);
    if (ss3) {
      out[at++] = MakeEntry("\x1bO", numbered, final, row.key, modifiers);
      out[at++] = MakeEntry("\x1bO", Digits(m), final, row.key, modifiers);
    }
  }
}

template <const auto& kRows>
constexpr std::size_t FormCount() {
  std::size_t count = 0;
  for (const KeyRow& row : kRows) count += FormsOf(row);
  return count;
}

// A key's bytes as two numbers that order as std::string_view orders the
// bytes (no key holds a 0 byte, so the zeros after the bytes sort first).
struct SortKey {
  std::uint64_t high = 0;
  std::uint32_t low = 0;
  constexpr bool operator<(const SortKey& other) const {
    return high != other.high ? high < other.high : low < other.low;
  }
};

constexpr SortKey SortKeyOf(const KeyTable::Entry& entry) {
  SortKey key;
  const char* text = entry.text.data();
  for (std::size_t i = 0; i < 8; ++i) key.high = key.high << 8 | static_cast<unsigned char>(text[i]);
  for (std::size_t i = 8; i < KeyTable::Entry::kMostBytes; ++i) {
    key.low = key.low << 8 | static_cast<unsigned char>(text[i]);
  }
  return key;
}

// `keys` sorted by their bytes: a merge sort of their places on plain
// numbers, which a compiler's constant evaluation gets through where
// std::sort runs out of steps.
template <std::size_t N>
constexpr std::array<KeyTable::Entry, N> SortedByBytes(const std::array<KeyTable::Entry, N>& keys) {
  static_assert(KeyTable::Entry::kMostBytes == 12 && N < 65536);
  SortKey sort_keys[N] = {};
  std::uint16_t places[2][N] = {};
  for (std::size_t i = 0; i < N; ++i) {
    sort_keys[i] = SortKeyOf(keys[i]);
    places[0][i] = static_cast<std::uint16_t>(i);
  }
  int from = 0;
  for (std::size_t width = 1; width < N; width *= 2, from = 1 - from) {
    const std::uint16_t* in = places[from];
    std::uint16_t* out = places[1 - from];
    for (std::size_t left = 0; left < N; left += 2 * width) {
      const std::size_t middle = left + width < N ? left + width : N;
      const std::size_t right = left + 2 * width < N ? left + 2 * width : N;
      std::size_t i = left, j = middle, at = left;
      while (i < middle && j < right) out[at++] = sort_keys[in[j]] < sort_keys[in[i]] ? in[j++] : in[i++];
      while (i < middle) out[at++] = in[i++];
      while (j < right) out[at++] = in[j++];
    }
  }
  std::array<KeyTable::Entry, N> sorted{};
  for (std::size_t i = 0; i < N; ++i) sorted[i] = keys[places[from][i]];
  return sorted;
}

}  // namespace key_table_detail

// Every form of `kRows`, sorted by bytes.
template <const auto& kRows>
constexpr auto WriteOutKeys() {
  std::array<KeyTable::Entry, key_table_detail::FormCount<kRows>()> keys{};
  std::size_t at = 0;
  for (const KeyRow& row : kRows) key_table_detail::WriteForms(row, keys, at);
  return key_table_detail::SortedByBytes(keys);
}

// Whether rows that make the same bytes all mean the same key.
template <std::size_t N>
constexpr bool OneMeaningEach(const std::array<KeyTable::Entry, N>& keys) {
  for (std::size_t i = 1; i < N; ++i) {
    const KeyTable::Entry& a = keys[i - 1];
    const KeyTable::Entry& b = keys[i];
    if (a.bytes() == b.bytes() && (a.key != b.key || a.modifiers != b.modifiers)) return false;
  }
  return true;
}

// The tokens that are no key, as terminals send them.
inline constexpr std::string_view kStringIntroducers = "P]_^X";
inline constexpr std::string_view kBelEndedStrings = "]";
inline constexpr std::string_view kMouseReport = "\x1b[M";

}  // namespace adq
