#include "console/terminal/key_table.h"

#include <array>
#include <cstddef>

namespace adq {
namespace {

// One literal row per sequence, as a table reads: the formatter would pack
// several rows to a line.
// clang-format off
constexpr KeyRow kKeyRows[] = {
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

    // Keypad Enter, which types Enter: SS3 M in the keypad's application
    // mode (xterm, VTE and most since the VT100), and the kitty keyboard
    // protocol's number for it, which tells it from the main Enter's 13.
    {"\x1bOM", '\r', kModifiable},
    {"\x1b[57414u", '\r', kModifiable},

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

// One row for each byte sequence: the lookup takes the first.
constexpr bool NoTwoRowsAlike() {
  for (std::size_t i = 0; i < std::size(kKeyRows); ++i) {
    for (std::size_t j = i + 1; j < std::size(kKeyRows); ++j) {
      if (kKeyRows[i].bytes == kKeyRows[j].bytes) return false;
    }
  }
  return true;
}
static_assert(NoTwoRowsAlike(), "two rows for the same bytes");

const KeyRow* RowOf(std::string_view bytes) {
  for (const KeyRow& row : kKeyRows) {
    if (row.bytes == bytes) return &row;
  }
  return nullptr;
}

// A number in a parameter: plain decimal, no leading zero, no longer than
// any that terminals send.
std::optional<int> Number(std::string_view text) {
  if (text.empty() || text.size() > 6 || (text[0] == '0' && text.size() > 1)) return std::nullopt;
  int value = 0;
  for (const char digit : text) {
    if (digit < '0' || digit > '9') return std::nullopt;
    value = value * 10 + (digit - '0');
  }
  return value;
}

// `text` cut at the first `separator`: before it, and after it (empty, and
// `found` false, when there is none).
struct Cut {
  std::string_view before, after;
  bool found;
};
Cut CutAt(std::string_view text, char separator) {
  const std::size_t at = text.find(separator);
  if (at == std::string_view::npos) return {text, {}, false};
  return {text.substr(0, at), text.substr(at + 1), true};
}

// The kitty protocol's event types (key_table.h): only a press is a key.
constexpr int kPress = 1;
// The largest modifier parameter: kitty's eight bits, plus one.
constexpr int kMostModifierParameter = 256;
// The bits of m - 1 beyond Shift, Alt and Ctrl that count as Alt (xterm's
// Meta; kitty's Super, Hyper and Meta); the rest, kitty's Caps Lock and Num
// Lock, count for nothing.
constexpr int kAltLikeBits = 8 | 16 | 32;

// The modifier parameter, m or m:event (key_table.h), as PcModifiers; none
// for a repeat, a release, or a parameter no terminal sends.
std::optional<std::uint8_t> ModifierBits(std::string_view parameter) {
  const Cut event = CutAt(parameter, ':');
  const auto m = Number(event.before);
  if (!m || *m < 1 || *m > kMostModifierParameter) return std::nullopt;
  if (event.found && Number(event.after) != kPress) return std::nullopt;
  const int bits = *m - 1;
  return static_cast<std::uint8_t>((bits & (kPcShift | kPcAlt | kPcCtrl)) |
                                   ((bits & kAltLikeBits) ? kPcAlt : 0));
}

// The key of the modifiable row ESC `introducer` `number` `final`, with
// `modifiers` added.
std::optional<TableKey> Modified(char introducer, std::string_view number, char final,
                                 std::uint8_t modifiers) {
  std::array<char, 8> bytes{'\x1b', introducer};
  if (number.size() > bytes.size() - 3) return std::nullopt;  // longer than any row
  std::size_t size = 2;
  for (const char c : number) bytes[size++] = c;
  bytes[size++] = final;
  const KeyRow* row = RowOf({bytes.data(), size});
  if (!row || !(row->modifiers & kModifiable)) return std::nullopt;
  return TableKey{row->key, static_cast<std::uint8_t>((row->modifiers & ~kModifiable) | modifiers)};
}

// A form with the modifier parameter (kModifiable): n ; m, or in SS3 m
// alone.
std::optional<TableKey> ModifiedForm(char introducer, std::string_view parameters, char final) {
  const Cut semicolon = CutAt(parameters, ';');
  const std::string_view number = semicolon.before;
  const auto modifiers = ModifierBits(semicolon.found ? semicolon.after : parameters);
  if (!modifiers) return std::nullopt;
  if (introducer == '[' && semicolon.found) {
    if (const auto key = Modified('[', number, final, *modifiers)) return key;
  }
  // 1 ; m (or in SS3 m alone) stands for a row without a number: CSI, or SS3.
  if (semicolon.found ? number != "1" : introducer != 'O') return std::nullopt;
  if (introducer == '[') {
    if (const auto key = Modified('[', {}, final, *modifiers)) return key;
  }
  return Modified('O', {}, final, *modifiers);
}

// The key that types the character `code` (ASCII: the others type nothing
// an answer needs), with `modifiers`.
std::optional<TableKey> KeyTyping(int code, std::uint8_t modifiers) {
  if (code < 1 || code > 0x7f) return std::nullopt;
  return TableKey{static_cast<char>(code), modifiers};
}

// The kitty protocol's form, and xterm's with formatOtherKeys: the
// parameters of ESC [ ... u, c : shifted : base ; m ; text, every one but c
// free to be left empty. The key is c with its modifiers, or the shifted key
// where it came and Shift is held; the base layout key and the text (code
// points apart by colons) say nothing more.
std::optional<TableKey> KittyForm(std::string_view parameters) {
  const Cut key_field = CutAt(parameters, ';');
  const Cut modifier_field = CutAt(key_field.after, ';');
  const Cut code_text = CutAt(key_field.before, ':');
  const Cut shifted_text = CutAt(code_text.after, ':');
  const auto code = Number(code_text.before);
  const auto shifted = Number(shifted_text.before);
  const std::string_view base = shifted_text.after, text = modifier_field.after;
  const bool well_formed = code && (shifted || shifted_text.before.empty()) &&
                           (base.empty() || Number(base)) &&
                           text.find_first_not_of("0123456789:") == std::string_view::npos;
  // An empty modifier field, as before a text, is kitty's default: none.
  const auto modifiers = modifier_field.before.empty() ? std::optional<std::uint8_t>(kPcNone)
                                                       : ModifierBits(modifier_field.before);
  if (!well_formed || !modifiers) return std::nullopt;
  if (const auto row = Modified('[', code_text.before, 'u', *modifiers)) return row;
  return KeyTyping((*modifiers & kPcShift) && shifted ? *shifted : *code, *modifiers);
}

// xterm's modifyOtherKeys: the parameters of ESC [ 27 ; m ; c ~ after 27 ;.
std::optional<TableKey> ModifyOtherKeysForm(std::string_view parameters) {
  const Cut semicolon = CutAt(parameters, ';');
  const auto modifiers = ModifierBits(semicolon.before);
  const auto code = Number(semicolon.after);
  if (!modifiers || !code) return std::nullopt;
  return KeyTyping(*code, *modifiers);
}

}  // namespace

std::optional<TableKey> FindKey(std::string_view sequence) {
  if (const KeyRow* row = RowOf(sequence)) {
    return TableKey{row->key, static_cast<std::uint8_t>(row->modifiers & ~kModifiable)};
  }
  if (sequence.size() < 4) return std::nullopt;
  const char introducer = sequence[1];
  const char final = sequence.back();
  const std::string_view parameters = sequence.substr(2, sequence.size() - 3);
  if (introducer == '[' && final == 'u') return KittyForm(parameters);
  if (introducer == '[' && final == '~' && parameters.substr(0, 3) == "27;") {
    return ModifyOtherKeysForm(parameters.substr(3));
  }
  return ModifiedForm(introducer, parameters, final);
}

const std::string_view kStringIntroducers = "P]_^X";
const std::string_view kBelEndedStrings = "]";
const std::string_view kMouseReport = "\x1b[M";

}  // namespace adq
