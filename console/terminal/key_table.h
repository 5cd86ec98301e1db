// The key table: every byte sequence a terminal sends for a key, one
// literal row each beside the key and modifiers it stands for (the rows are
// in key_table.cpp; searching it for the bytes finds the key), and the
// tokens that are no key at all.
//
// The decoder (key_decoder.h) cuts the input into tokens and looks each
// finished CSI or SS3 token up here; what is not here is no key.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "console/pc_keyboard.h"

namespace adq {

// A row's modifiers are PcModifiers, and this mark: the row stands too for
// its forms with a modifier parameter m, which add the modifiers m - 1
// holds (below):
//   ESC [ n ~  ->  ESC [ n ; m ~          (a CSI with a number: ; m after it)
//   ESC [ A    ->  ESC [ 1 ; m A          (a CSI without one: 1 ; m)
//   ESC O P    ->  ESC [ 1 ; m P, ESC O 1 ; m P, ESC O m P
// The parameter is read from the sequence when it comes and the row looked
// up without it.
//
// The parameter m is xterm's (2 to 16) and the kitty keyboard protocol's (1
// to 256, and after a colon the event: 1 a press, 2 a repeat, 3 a release).
// Its bits, m - 1: 1 Shift, 2 Alt, 4 Ctrl; xterm's Meta (8), kitty's Super,
// Hyper and Meta (8, 16, 32) count as Alt; kitty's Caps Lock and Num Lock
// (64, 128) count for nothing. Only a press is a key: a repeat or a release
// is none at all.
//
// Keys with a character come in two more forms, read by rule rather than by
// row: the kitty protocol's ESC [ c u (and ESC [ c : shifted : base ; m ;
// text u) and xterm's modifyOtherKeys, ESC [ 27 ; m ; c ~ (and, with
// formatOtherKeys, ESC [ c ; m u), where c is the character's code: 13
// Enter, 121 y. A row ESC [ c u where kitty gives a key a number of its own
// (keypad Enter) comes first.
inline constexpr std::uint8_t kModifiable = 0x80;

// What a row stands for: a key without a character, or a character (a row
// whose key types one, as keypad Enter types 13).
struct RowKey {
  constexpr RowKey(PcKey pc_key) : pc(pc_key) {}
  constexpr RowKey(char c) : character(c) {}
  PcKey pc = PcKey::kF1;
  char character = 0;  // 0 for a key without a character
};

struct KeyRow {
  std::string_view bytes;
  RowKey key;
  std::uint8_t modifiers;
};

struct TableKey {
  RowKey key;
  std::uint8_t modifiers;  // PcModifiers
};

// The key of a finished CSI or SS3 sequence (ESC [ or ESC O, its
// parameters and its final byte, no Alt ESC in front), if it is one.
std::optional<TableKey> FindKey(std::string_view sequence);

// The bytes after ESC that begin a string (DCS, OSC, APC, PM, SOS), which
// runs to the next ESC (the ST that ends it, ESC \, or whatever comes next)
// and is ignored whole; and those whose string a BEL ends too (OSC).
extern const std::string_view kStringIntroducers;
extern const std::string_view kBelEndedStrings;
// The key whose bytes a mouse report begins with (X10 and normal tracking,
// and its UTF-8 form).
extern const std::string_view kMouseReport;

}  // namespace adq
