#include "console/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "testing/key_decoder_probe.h"

namespace adq {
namespace {

using std::chrono::milliseconds;
using Clock = KeyDecoder::Clock;
using Keys = std::vector<Key>;

const Clock::time_point kStart{};

Clock::time_point At(int ms) { return kStart + milliseconds(ms); }

// A key without a character, by its PC scan code.
Key F(int code) { return ScanKey(static_cast<unsigned char>(code)); }
// Byte strings built this way keep "\x1b" from swallowing a hex digit after it.
std::string Esc(std::string_view rest) { return "\x1b" + std::string(rest); }
std::string Csi(std::string_view rest) { return "\x1b[" + std::string(rest); }
std::string Ss3(std::string_view rest) { return "\x1bO" + std::string(rest); }

const Key kEscapeKey = "\x1b";

struct Case {
  std::string bytes;
  Keys keys;
};

// Every form of F10 that must end the program, as the bytes a terminal
// sends beside the PC code each gives, alone or among other keys.
const Key kF10 = ScanKey(kScanF10), kShiftF10 = ScanKey(kScanShiftF10),
          kCtrlF10 = ScanKey(kScanCtrlF10), kAltF10 = ScanKey(kScanAltF10);

std::vector<Case> AbortCases() {
  return {
      // xterm: CSI 21 ~, and its modifier parameter (Meta, 9-16, counts as Alt).
      {"\x1b[21~", {kF10}},
      {"\x1b[21;2~", {kShiftF10}},
      {"\x1b[21;3~", {kAltF10}},
      {"\x1b[21;4~", {kAltF10}},  // Alt+Shift
      {"\x1b[21;5~", {kCtrlF10}},
      {"\x1b[21;6~", {kCtrlF10}},  // Ctrl+Shift
      {"\x1b[21;7~", {kCtrlF10}},  // Ctrl+Alt
      {"\x1b[21;8~", {kCtrlF10}},  // Ctrl+Alt+Shift
      {"\x1b[21;9~", {kAltF10}},   // Meta
      {"\x1b[21;10~", {kAltF10}},
      {"\x1b[21;11~", {kAltF10}},
      {"\x1b[21;12~", {kAltF10}},
      {"\x1b[21;13~", {kCtrlF10}},  // Meta+Ctrl
      {"\x1b[21;14~", {kCtrlF10}},
      {"\x1b[21;15~", {kCtrlF10}},
      {"\x1b[21;16~", {kCtrlF10}},
      // rxvt and the Linux console.
      {"\x1b[34~", {kShiftF10}},
      {"\x1b[21$", {kShiftF10}},
      {"\x1b[21^", {kCtrlF10}},
      {"\x1b[21@", {kCtrlF10}},  // Ctrl+Shift
      {"\x1b[34^", {kCtrlF10}},  // Ctrl+Shift
      // rxvt, PuTTY: Alt as an ESC in front.
      {"\x1b\x1b[21~", {kAltF10}},
      {"\x1b\x1b[21;5~", {kCtrlF10}},
      {"\x1b\x1b[34~", {kAltF10}},
      {"\x1b\x1b[V", {kAltF10}},
      {"\x1b\x1b\x1b\x1b[21~", {ScanKey(1), kAltF10}},  // Alt+Escape, then Alt+F10
      // The SCO console: one final byte per key and modifiers.
      {"\x1b[V", {kF10}},
      {"\x1b[h", {kShiftF10}},
      {"\x1b[t", {kCtrlF10}},
      {"\x1b[_", {kCtrlF10}},  // Ctrl+Shift
      // PuTTY's "VT100+" function keys, Alt as an ESC in front.
      {"\x1bOY", {kF10}},
      {"\x1b\x1bOY", {kAltF10}},
      // Sun function keys (the Sun console, xterm -sf), with xterm's modifiers.
      {"\x1b[233z", {kF10}},
      {"\x1b[233;2z", {kShiftF10}},
      {"\x1b[233;3z", {kAltF10}},
      {"\x1b[233;5z", {kCtrlF10}},
      {"\x1b[233;16z", {kCtrlF10}},  // Meta+Ctrl+Alt+Shift
      {"\x1b\x1b[233z", {kAltF10}},
      // F20, Shift+F10, with xterm's modifiers (vt420pc, vt510pc, xterm's
      // VT220 keyboard): the Shift stays.
      {"\x1b[34;2~", {kShiftF10}},
      {"\x1b[34;3~", {kAltF10}},   // Alt+Shift
      {"\x1b[34;5~", {kCtrlF10}},  // Ctrl+Shift
      {"\x1b[34;9~", {kAltF10}},
      // The kitty keyboard protocol: the modifier parameter from 1 (none) to
      // 256, its Super, Hyper and Meta as Alt, its Caps Lock and Num Lock
      // counting for nothing, and a press's event type (1).
      {"\x1b[21;1~", {kF10}},
      {"\x1b[21;1:1~", {kF10}},
      {"\x1b[21;5:1~", {kCtrlF10}},
      {"\x1b[21;17~", {kAltF10}},     // Hyper
      {"\x1b[21;33~", {kAltF10}},     // Meta
      {"\x1b[21;65~", {kF10}},        // with Caps Lock on
      {"\x1b[21;129~", {kF10}},       // with Num Lock on
      {"\x1b[21;194~", {kShiftF10}},  // Shift with both locks on
      {"\x1b[21;256~", {kCtrlF10}},
      {"\x1b[34;1~", {kShiftF10}},
      {"\x1b[233;1:1z", {kF10}},
      // Among other keys.
      {"y\x1b[21~n", {"y", kF10, "n"}},
      {"\x1b[21\x1b[21~", {kF10}},  // a cut-off sequence, then a whole one
      {"\x1b[99~\x1b[21~", {kF10}},
      // After reports that are no keys: whole, cut short, never ended.
      {"\x1b[M !!\x1b[21~", {kF10}},
      {"\x1b[M \x1b[21~", {kF10}},              // a mouse report cut short
      {"\x1b[M\x1b[21~", {ScanKey(59), kF10}},  // SCO's F1, then F10
      {"\x1b[M \xc3\x85\x1b[21~", {kF10}},      // X10 read as UTF-8: an ESC after it is never lost
      {"\x1b[?2004;2$y\x1b[21~", {kF10}},
      {"\x1bP1$r0m\x1b\\\x1b[21~", {kF10}},
      {"\x1bP1$r0m\x1b[21~", {kF10}},  // a string never ended
      {"\x1b]11;rgb:0/0/0\x1b[21~", {kF10}},
      {"\x1b]11;rgb:0/0/0\a\x1b[21~", {kF10}},
      {"\x1b_Gi=1;OK\x1b[21~", {kF10}},
      {"\x1b^note\x1b[21~", {kF10}},
      {"\x1bXnote\x1b[21~", {kF10}},
  };
}

std::vector<Case> OtherCases() {
  return {
      // Plain bytes come out as they are.
      {"y", {"y"}},
      {"Yn N", {"Y", "n", " ", "N"}},
      {"\r", {"\r"}},
      {"\x03", {"\x03"}},  // Ctrl+C
      {"\x1a\x1c", {"\x1a", "\x1c"}},
      {"\t\x7f", {"\t", "\x7f"}},
      {std::string(1, '\0'), {std::string(1, '\0')}},
      {"\x1b", {kEscapeKey}},

      // xterm and most others: CSI n ~.
      {Csi("1~"), {F(71)}},
      {Csi("2~"), {F(82)}},
      {Csi("3~"), {F(83)}},
      {Csi("4~"), {F(79)}},
      {Csi("5~"), {F(73)}},
      {Csi("6~"), {F(81)}},
      {Csi("7~"), {F(71)}},
      {Csi("8~"), {F(79)}},
      {Csi("11~") + Csi("12~") + Csi("13~") + Csi("14~") + Csi("15~"),
       {F(59), F(60), F(61), F(62), F(63)}},
      {Csi("17~") + Csi("18~") + Csi("19~") + Csi("20~"), {F(64), F(65), F(66), F(67)}},
      {Csi("23~") + Csi("24~"), {F(133), F(134)}},
      {Csi("23;2~") + Csi("23;5~") + Csi("23;3~"), {F(135), F(137), F(139)}},
      {Csi("24;2~") + Csi("24;5~") + Csi("24;3~"), {F(136), F(138), F(140)}},
      {Csi("15;2~") + Csi("15;5~") + Csi("15;3~"), {F(88), F(98), F(108)}},
      {Csi("2;5~") + Csi("3;5~") + Csi("5;5~") + Csi("6;5~"), {F(146), F(147), F(132), F(118)}},
      {Csi("2;3~") + Csi("3;3~") + Csi("5;3~") + Csi("6;3~"), {F(162), F(163), F(153), F(161)}},
      {Csi("1;5~") + Csi("4;3~"), {F(119), F(159)}},
      {Csi("3;2~"), {F(83)}},   // Shift has no code here
      {Csi("3;7~"), {F(147)}},  // Ctrl before Alt

      // Cursor keys, plain and with modifiers, CSI and SS3.
      {Csi("A") + Csi("B") + Csi("C") + Csi("D") + Csi("H") + Csi("F"),
       {F(72), F(80), F(77), F(75), F(71), F(79)}},
      {Ss3("A") + Ss3("B") + Ss3("C") + Ss3("D") + Ss3("H") + Ss3("F"),
       {F(72), F(80), F(77), F(75), F(71), F(79)}},
      {Csi("1;5A") + Csi("1;5B") + Csi("1;5C") + Csi("1;5D") + Csi("1;5H") + Csi("1;5F"),
       {F(141), F(145), F(116), F(115), F(119), F(117)}},
      {Csi("1;3A") + Csi("1;3B") + Csi("1;3C") + Csi("1;3D") + Csi("1;3H") + Csi("1;3F"),
       {F(152), F(160), F(157), F(155), F(151), F(159)}},
      {Csi("1;2A") + Csi("1;9A") + Csi("1;6D"), {F(72), F(152), F(115)}},
      {Ss3("1;5A") + Ss3("3C"), {F(141), F(157)}},
      {Csi("Z"), {F(15)}},  // Shift+Tab

      // F1-F4: SS3, and CSI 1 ; m with modifiers.
      {Ss3("P") + Ss3("Q") + Ss3("R") + Ss3("S"), {F(59), F(60), F(61), F(62)}},
      {Csi("1;2P") + Csi("1;5Q") + Csi("1;3R") + Csi("1;2S"), {F(84), F(95), F(106), F(87)}},
      {Ss3("2P") + Ss3("1;2P") + Ss3("5R") + Ss3("1;3S"), {F(84), F(84), F(96), F(107)}},

      // rxvt.
      {Csi("2$") + Csi("3^") + Csi("5@"), {F(82), F(147), F(132)}},
      {Csi("11^") + Csi("11$") + Csi("11@"), {F(94), F(84), F(94)}},
      {Csi("23$") + Csi("24$") + Csi("23^") + Csi("24^"), {F(135), F(136), F(137), F(138)}},
      {Csi("25~") + Csi("26~") + Csi("28~") + Csi("29~"), {F(86), F(87), F(88), F(89)}},
      {Csi("31~") + Csi("32~") + Csi("33~"), {F(90), F(91), F(92)}},
      {Csi("25^") + Csi("33^"), {F(96), F(102)}},
      {Csi("a") + Csi("b") + Csi("c") + Csi("d"), {F(72), F(80), F(77), F(75)}},
      {Ss3("a") + Ss3("b") + Ss3("c") + Ss3("d"), {F(141), F(145), F(116), F(115)}},

      // Linux console F1-F5.
      {Csi("[A") + Csi("[B") + Csi("[C") + Csi("[D") + Csi("[E"),
       {F(59), F(60), F(61), F(62), F(63)}},
      {Esc(Csi("[A")), {F(104)}},

      // SCO console.
      {Csi("M") + Csi("N") + Csi("O") + Csi("P") + Csi("Q") + Csi("R"),
       {F(59), F(60), F(61), F(62), F(63), F(64)}},
      {Csi("S") + Csi("T") + Csi("U") + Csi("W") + Csi("X"), {F(65), F(66), F(67), F(133), F(134)}},
      {Csi("Y") + Csi("e") + Csi("g") + Csi("i") + Csi("j"), {F(84), F(90), F(92), F(135), F(136)}},
      {Csi("Z") + Csi("c"), {F(15), F(77)}},  // xterm's Shift+Tab and rxvt's Shift+Right win
      {Csi("k") + Csi("o") + Csi("s") + Csi("u") + Csi("v"),
       {F(94), F(98), F(102), F(137), F(138)}},
      {Csi("w") + Csi("@") + Csi("^") + Csi("`") + Csi("{"),
       {F(94), F(98), F(102), F(137), F(138)}},

      // Alt as an ESC in front.
      {Esc("q") + Esc("Q") + Esc("p") + Esc("y") + Esc("Y"), {F(16), F(16), F(25), F(21), F(21)}},
      {Esc("a") + Esc("l") + Esc("z") + Esc("m") + Esc("n") + Esc("N"),
       {F(30), F(38), F(44), F(50), F(49), F(49)}},
      {Esc("1") + Esc("9") + Esc("0") + Esc("-") + Esc("="),
       {F(120), F(128), F(129), F(130), F(131)}},
      {Esc("\x7f") + Esc("\x08") + Esc("\r") + Esc("\t"), {F(14), F(14), F(28), F(165)}},
      {Esc("\x1b"), {F(1)}},
      {Esc(Esc("y")), {F(21)}},
      {Esc("!") + Esc("\x03") + "y", {"y"}},  // no Alt code: no key at all
      {Esc("\xc3\xa9") + "n", {"n"}},
      {Esc(Ss3("P")) + Esc(Csi("1;5A")), {F(104), F(141)}},

      // UTF-8 characters and invalid bytes give no key.
      {"\xc3\xa9", {}},
      {"\xe2\x82\xac"
       "y",
       {"y"}},
      {"\xf0\x9f\x98\x80"
       "n",
       {"n"}},
      {"\x80\xbf\xc0\xc1\xf5\xff"
       "y",
       {"y"}},
      {"\xc3"
       "y",
       {"y"}},
      {"\xe2\x82"
       "\r",
       {"\r"}},

      // Unknown sequences are swallowed whole.
      {Csi("99~") + "y", {"y"}},
      {Csi("1;200X") + "y", {"y"}},
      {Csi("?1;2c") + "y", {"y"}},
      {Csi("200~") + "hi" + Csi("201~"), {"h", "i"}},  // bracketed paste
      {Csi(std::string(100, '1') + ";" + std::string(100, '2') + "~") + "y", {"y"}},
      {Csi("21;0~") + Csi("21;257~") + Csi("021~") + Csi("21;02~") + Csi("21;2;3~") + "y", {"y"}},
      // A repeat or a release is no key: F10 held, or let go.
      {Csi("21;1:2~") + Csi("21;1:3~") + Csi("21;5:3~") + Csi("34;1:2~") + "y", {"y"}},
      {Csi("21;1:0~") + Csi("21;1:4~") + Csi("21;1:1:1~") + Csi("21;:1~") + "y", {"y"}},
      {Csi("21 ~") + Csi("21;2$") + Csi("21;5^") + "y", {"y"}},
      {Csi("34$") + Csi("34@") + "y", {"y"}},  // not what rxvt sends
      {Csi("1;5V") + Csi("2A") + Csi("E") + "y", {"y"}},
      {Ss3("z") + Ss3("257P") + Ss3("1;0P") + "y", {"y"}},
      {Esc(Csi("99~")) + "y", {"y"}},

      // A byte outside the grammar ends a sequence and counts on its own.
      {Csi("2\r"), {"\r"}},
      {Csi("1;") + "\x03", {"\x03"}},
      {Ss3("\r") + "y", {"\r", "y"}},
      {Ss3("1 P"), {" ", "P"}},
      {Csi("[") + "y", {"y"}},
      {Csi("[") + Csi("A"), {F(72)}},
      {Csi("2\x7f"), {"\x7f"}},
      {Csi("2") + "\xc3\xa9"
                  "y",
       {"y"}},

      // Strings, to their ST (ESC \) or, for OSC, BEL: no key, whatever
      // they hold; the key after one counts.
      {Esc("P1$r0;1m") + Esc("\\") + "y", {"y"}},            // DCS: a setting's report
      {Esc("P>|XTerm(388) yes") + Esc("\\") + "n", {"n"}},   // DCS: a version
      {Esc("Py\ay\rn") + Esc("\\") + "N", {"N"}},            // BEL and CR inside a DCS
      {Esc("]11;rgb:ffff/ffff/ffff\a") + "n", {"n"}},        // OSC: a colour
      {Esc("]52;c;WWVzIG5vdA==") + Esc("\\") + "Y", {"Y"}},  // OSC: the clipboard
      {Esc("]0;y\rn\a") + "y", {"y"}},
      {Esc("_Gi=31;OK") + Esc("\\") + "y", {"y"}},  // APC: kitty's graphics
      {Esc("^Yes, no") + Esc("\\") + "n", {"n"}},   // PM
      {Esc("XNny\r") + Esc("\\") + "y", {"y"}},     // SOS
      {Esc(Esc("Py")) + Esc("\\") + "n", {"n"}},
      {Esc("P\xc3\xa9y") + Esc("\\") + "n", {"n"}},
      // ... cut short by an ESC, which begins the next token.
      {Esc("Pyes") + Esc("n"), {F(49)}},
      {Esc("]11;y") + Csi("A") + "y", {F(72), "y"}},

      // Other reports: a mode (DECRPM), the cursor, the device, focus, the
      // window's size, the keyboard's flags.
      {Csi("?2004;2$y") + Csi("4;1$y") + "n", {"n"}},
      {Csi("12;40R") + Csi("?64;1;2;6;22c") + Csi(">41;388;0c") + "y", {"y"}},
      {Csi("I") + Csi("8;25;80t") + Csi("?0u") + "y", {"y"}},
      {Csi("O"), {F(61)}},  // focus out: SCO's F3, an ignored key
  };
}

// Mouse reports, whatever their bytes, are no keys; the key after one
// counts.
std::vector<Case> MouseCases() {
  return {
      // X10 and normal tracking: ESC [ M and three bytes, 32 and the
      // button, the column, the row (Y is column 57, y 89, N 46, n 78).
      {Csi("M") + " Y!" + "n", {"n"}},
      {Csi("M") + "#y!" + Csi("M") + " N5" + Csi("M") + "#n5", {}},
      {Csi("M") + "`YY" + Csi("M") + "ayn" + "y", {"y"}},  // the wheel
      {Csi("M") + "Y\x7fN" + "\r", {"\r"}},
      {Csi("M") + " \xb6!" + "y", {"y"}},  // column 150
      {Csi("M") + " \xc8!" + "y", {"y"}},  // column 168, a byte that could begin UTF-8
      {Csi("M") + " !\xff" + "n", {"n"}},
      {Csi("M") + " !\xc8" + "n", {"n"}},  // row 168: a lead, and no continuation after it
      {Esc(Csi("M")) + " Y!" + "n", {"n"}},
      // ... past the window's 223rd column or row, which X10 cannot send,
      // xterm sends a 0, and rxvt the byte its sum wraps to.
      {Csi("M") + " " + std::string(1, '\0') + "Y" + "n", {"n"}},
      {Csi("M") + " \r\x03" + "y", {"y"}},
      // ... in the UTF-8 form (1005): one character each, two bytes past 95.
      {Csi("M") + "\xc2\x80\xc3\xbfY" + "n", {"n"}},
      {Csi("M") + " \xc2\x80N" + "y", {"y"}},         // column 96, row 46: the N is the row
      {Csi("M") + " \xc3\xbfY" + "n", {"n"}},         // column 159, row 57
      {Csi("M") + " Y\xdf\xbf" + "y", {"y"}},         // row 2015, the last the form reaches
      {Csi("M") + "\xc2\xa0y\xc2\x80" + "n", {"n"}},  // button 128 (the 8th), row 96
      {Csi("M") + " \xdf\xbf" + std::string(1, '\0') + "n", {"n"}},  // past its last row
      // ... and where X10's bytes hold a lead and a continuation (a column
      // 162-191 and a row 96-159, a window at least that large), read as
      // the UTF-8 form: its third value is the byte after it, and a key
      // typed in the same instant is lost, never a report's byte taken for
      // one.
      {Csi("M") + " \xc3\x85" + "y" + "n", {"n"}},  // column 163, row 101
      {Esc(Csi("M")) + "#\xc2\x80" + "n" + "Y", {"Y"}},
      // ... urxvt's (1015) and SGR (1006): CSI sequences of numbers.
      {Csi("32;57;10M") + Csi("35;89;1M") + "y", {"y"}},
      {Csi("<0;57;10M") + Csi("<0;57;10m") + Csi("<64;89;46M") + "n", {"n"}},
      // ... cut short by an ESC, which begins the next token.
      {Csi("M") + " Y" + Esc("y"), {F(21)}},
      {Csi("M") + " \xc3" + Csi("A"), {F(72)}},
  };
}

std::vector<Case> KeyboardProtocolCases() {
  return {
      // The kitty keyboard protocol and xterm's modifyOtherKeys: a key that
      // types a character as ESC [ c u and ESC [ 27 ; m ; c ~, c its code;
      // its modifiers as in the plain bytes of the same press (Shift gives Y
      // or N; Ctrl a control character, Ctrl+Y 25; Alt the PC's Alt code, as
      // ESC y; none of those answers).
      {Csi("121u") + Csi("110u") + Csi("13u"), {"y", "n", "\r"}},
      {Csi("89u") + Csi("78u"), {"Y", "N"}},
      {Csi("121;2u") + Csi("121:89;2u") + Csi("27;2;89~") + Csi("89;2u"), {"Y", "Y", "Y", "Y"}},
      {Csi("110;2u") + Csi("110:78;2u") + Csi("27;2;78~") + Csi("27;1;110~"), {"N", "N", "N", "n"}},
      // ... the shifted key counting only with Shift, the text not at all.
      {Csi("121:89u") + Csi("121::121;2u") + Csi("121;2;89u"), {"y", "Y", "Y"}},
      {Csi("121;;121u") + Csi("0;;121u"), {"y"}},
      {Csi("121;65u") + Csi("110;129u"), {"y", "n"}},  // Caps Lock, Num Lock
      {Csi("121;5u") + Csi("27;5;121~") + Csi("110;6u") + Csi("99;5u"),
       {"\x19", "\x19", "\x0e", "\x03"}},
      {Csi("109;5u") + Csi("27;5;109~") + Csi("109;7u") + "y", {"y"}},      // Ctrl+M is not Enter
      {Csi("13;5u") + Csi("13;2u") + Csi("27;5;13~"), {"\r", "\r", "\r"}},  // Enter as plain
      {Csi("121;3u") + Csi("27;3;121~") + Csi("110;4u") + Csi("121;9u") + Csi("121;7u"),
       {F(21), F(21), F(49), F(21)}},
      {Esc(Csi("121u")) + Csi("13;3u") + Csi("27;3u") + Csi("127;3u"), {F(21), F(28), F(1), F(14)}},
      {Csi("9u") + Csi("27u") + Csi("127u"), {"\t", kEscapeKey, "\x7f"}},
      // ... a press only: a repeat or a release is no key.
      {Csi("121;1:1u") + Csi("121;1:2u") + Csi("121;1:3u") + Csi("13;1:3u"), {"y"}},
      {Csi("110;2:3u") + Csi("27;2;78~") + Csi("57414;1:3u"), {"N"}},
      // ... what no terminal sends: no key.
      {Csi("121;0u") + Csi("121;257u") + Csi("0121u") + Csi("233u") + Csi("121:233;2u"), {}},
      {Csi("?1u") + Csi("121;1;y") + Csi("27;2;89;1~") + Csi("27;2~") + Csi("27;2;089~") + "n",
       {"n"}},

      // Keypad Enter in the keypad's application mode, and kitty's; the
      // keypad's 9 and . are not answers.
      {Ss3("M") + Csi("57414u"), {"\r", "\r"}},
      {Ss3("2M") + Csi("1;5M") + Ss3("1;2M") + Csi("57414;2u"), {"\r", "\r", "\r", "\r"}},
      {Esc(Ss3("M")) + Csi("57414;3u") + Ss3("y") + Ss3("n"), {F(28), F(28)}},
  };
}

// Every row of the key table, as a terminal sends it, beside its PC codes:
// alone, and where xterm's modifier parameter applies to the row, with
// Shift, Alt and Ctrl added.
struct TableRow {
  std::string_view bytes;
  std::vector<int> codes;
};

// clang-format off
const TableRow kTableRows[] = {
    // xterm and most since.
    {"\x1b[1~", {71, 71, 151, 119}},
    {"\x1b[2~", {82, 82, 162, 146}},
    {"\x1b[3~", {83, 83, 163, 147}},
    {"\x1b[4~", {79, 79, 159, 117}},
    {"\x1b[5~", {73, 73, 153, 132}},
    {"\x1b[6~", {81, 81, 161, 118}},
    {"\x1b[7~", {71, 71, 151, 119}},  // rxvt
    {"\x1b[8~", {79, 79, 159, 117}},  // rxvt
    {"\x1b[11~", {59, 84, 104, 94}},
    {"\x1b[12~", {60, 85, 105, 95}},
    {"\x1b[13~", {61, 86, 106, 96}},
    {"\x1b[14~", {62, 87, 107, 97}},
    {"\x1b[15~", {63, 88, 108, 98}},
    {"\x1b[17~", {64, 89, 109, 99}},
    {"\x1b[18~", {65, 90, 110, 100}},
    {"\x1b[19~", {66, 91, 111, 101}},
    {"\x1b[20~", {67, 92, 112, 102}},
    {"\x1b[21~", {68, 93, 113, 103}},
    {"\x1b[23~", {133, 135, 139, 137}},
    {"\x1b[24~", {134, 136, 140, 138}},
    // F13 to F20, Shift+F3 to Shift+F10: the Shift stays with the parameter.
    {"\x1b[25~", {86, 86, 106, 96}},
    {"\x1b[26~", {87, 87, 107, 97}},
    {"\x1b[28~", {88, 88, 108, 98}},
    {"\x1b[29~", {89, 89, 109, 99}},
    {"\x1b[31~", {90, 90, 110, 100}},
    {"\x1b[32~", {91, 91, 111, 101}},
    {"\x1b[33~", {92, 92, 112, 102}},
    {"\x1b[34~", {93, 93, 113, 103}},
    // rxvt's Shift ($), Ctrl (^) and Ctrl+Shift (@).
    {"\x1b[1$", {71}},
    {"\x1b[2$", {82}},
    {"\x1b[3$", {83}},
    {"\x1b[4$", {79}},
    {"\x1b[5$", {73}},
    {"\x1b[6$", {81}},
    {"\x1b[7$", {71}},
    {"\x1b[8$", {79}},
    {"\x1b[11$", {84}},
    {"\x1b[12$", {85}},
    {"\x1b[13$", {86}},
    {"\x1b[14$", {87}},
    {"\x1b[15$", {88}},
    {"\x1b[17$", {89}},
    {"\x1b[18$", {90}},
    {"\x1b[19$", {91}},
    {"\x1b[20$", {92}},
    {"\x1b[21$", {93}},
    {"\x1b[23$", {135}},
    {"\x1b[24$", {136}},
    {"\x1b[1^", {119}},
    {"\x1b[2^", {146}},
    {"\x1b[3^", {147}},
    {"\x1b[4^", {117}},
    {"\x1b[5^", {132}},
    {"\x1b[6^", {118}},
    {"\x1b[7^", {119}},
    {"\x1b[8^", {117}},
    {"\x1b[11^", {94}},
    {"\x1b[12^", {95}},
    {"\x1b[13^", {96}},
    {"\x1b[14^", {97}},
    {"\x1b[15^", {98}},
    {"\x1b[17^", {99}},
    {"\x1b[18^", {100}},
    {"\x1b[19^", {101}},
    {"\x1b[20^", {102}},
    {"\x1b[21^", {103}},
    {"\x1b[23^", {137}},
    {"\x1b[24^", {138}},
    {"\x1b[25^", {96}},
    {"\x1b[26^", {97}},
    {"\x1b[28^", {98}},
    {"\x1b[29^", {99}},
    {"\x1b[31^", {100}},
    {"\x1b[32^", {101}},
    {"\x1b[33^", {102}},
    {"\x1b[34^", {103}},
    {"\x1b[1@", {119}},
    {"\x1b[2@", {146}},
    {"\x1b[3@", {147}},
    {"\x1b[4@", {117}},
    {"\x1b[5@", {132}},
    {"\x1b[6@", {118}},
    {"\x1b[7@", {119}},
    {"\x1b[8@", {117}},
    {"\x1b[11@", {94}},
    {"\x1b[12@", {95}},
    {"\x1b[13@", {96}},
    {"\x1b[14@", {97}},
    {"\x1b[15@", {98}},
    {"\x1b[17@", {99}},
    {"\x1b[18@", {100}},
    {"\x1b[19@", {101}},
    {"\x1b[20@", {102}},
    {"\x1b[21@", {103}},
    {"\x1b[23@", {137}},
    {"\x1b[24@", {138}},

    // Cursor keys, CSI and SS3.
    {"\x1b[A", {72, 72, 152, 141}},
    {"\x1b[B", {80, 80, 160, 145}},
    {"\x1b[C", {77, 77, 157, 116}},
    {"\x1b[D", {75, 75, 155, 115}},
    {"\x1b[H", {71, 71, 151, 119}},
    {"\x1b[F", {79, 79, 159, 117}},
    {"\x1bOA", {72, 72, 152, 141}},
    {"\x1bOB", {80, 80, 160, 145}},
    {"\x1bOC", {77, 77, 157, 116}},
    {"\x1bOD", {75, 75, 155, 115}},
    {"\x1bOH", {71, 71, 151, 119}},
    {"\x1bOF", {79, 79, 159, 117}},
    {"\x1b[Z", {15}},
    // rxvt's Shift and Ctrl with them.
    {"\x1b[a", {72}},
    {"\x1b[b", {80}},
    {"\x1b[c", {77}},
    {"\x1b[d", {75}},
    {"\x1bOa", {141}},
    {"\x1bOb", {145}},
    {"\x1bOc", {116}},
    {"\x1bOd", {115}},

    // SS3 F1 to F4, and PuTTY's "VT100+" keys on to F12.
    {"\x1bOP", {59, 84, 104, 94}},
    {"\x1bOQ", {60, 85, 105, 95}},
    {"\x1bOR", {61, 86, 106, 96}},
    {"\x1bOS", {62, 87, 107, 97}},
    {"\x1bOT", {63}},
    {"\x1bOU", {64}},
    {"\x1bOV", {65}},
    {"\x1bOW", {66}},
    {"\x1bOX", {67}},
    {"\x1bOY", {68}},
    {"\x1bOZ", {133}},
    {"\x1bO[", {134}},

    // The Linux console.
    {"\x1b[[A", {59}},
    {"\x1b[[B", {60}},
    {"\x1b[[C", {61}},
    {"\x1b[[D", {62}},
    {"\x1b[[E", {63}},

    // Sun.
    {"\x1b[224z", {59, 84, 104, 94}},
    {"\x1b[225z", {60, 85, 105, 95}},
    {"\x1b[226z", {61, 86, 106, 96}},
    {"\x1b[227z", {62, 87, 107, 97}},
    {"\x1b[228z", {63, 88, 108, 98}},
    {"\x1b[229z", {64, 89, 109, 99}},
    {"\x1b[230z", {65, 90, 110, 100}},
    {"\x1b[231z", {66, 91, 111, 101}},
    {"\x1b[232z", {67, 92, 112, 102}},
    {"\x1b[233z", {68, 93, 113, 103}},

    // SCO: F1 to F12, then with Shift, Ctrl, Ctrl+Shift (ESC [ Z, a to d and
    // [ are other terminals' keys).
    {"\x1b[M", {59}},
    {"\x1b[N", {60}},
    {"\x1b[O", {61}},
    {"\x1b[P", {62}},
    {"\x1b[Q", {63}},
    {"\x1b[R", {64}},
    {"\x1b[S", {65}},
    {"\x1b[T", {66}},
    {"\x1b[U", {67}},
    {"\x1b[V", {68}},
    {"\x1b[W", {133}},
    {"\x1b[X", {134}},
    {"\x1b[Y", {84}},
    {"\x1b[e", {90}},
    {"\x1b[f", {91}},
    {"\x1b[g", {92}},
    {"\x1b[h", {93}},
    {"\x1b[i", {135}},
    {"\x1b[j", {136}},
    {"\x1b[k", {94}},
    {"\x1b[l", {95}},
    {"\x1b[m", {96}},
    {"\x1b[n", {97}},
    {"\x1b[o", {98}},
    {"\x1b[p", {99}},
    {"\x1b[q", {100}},
    {"\x1b[r", {101}},
    {"\x1b[s", {102}},
    {"\x1b[t", {103}},
    {"\x1b[u", {137}},
    {"\x1b[v", {138}},
    {"\x1b[w", {94}},
    {"\x1b[x", {95}},
    {"\x1b[y", {96}},
    {"\x1b[z", {97}},
    {"\x1b[@", {98}},
    {"\x1b[\\", {100}},
    {"\x1b[]", {101}},
    {"\x1b[^", {102}},
    {"\x1b[_", {103}},
    {"\x1b[`", {137}},
    {"\x1b[{", {138}},
};
// clang-format on

// The modifier parameter m adds the bits of m - 1: 1 Shift, 2 Alt, 4 Ctrl;
// xterm's Meta (8) and kitty's Super, Hyper and Meta (8, 16, 32) count as
// Alt, kitty's Caps Lock and Num Lock (64, 128) for nothing; Ctrl wins over
// Alt, Alt over Shift.
int CodeWithParameter(const std::vector<int>& codes, int m) {
  const int bits = m - 1;
  if (bits & 4) return codes[3];
  if (bits & (2 | 8 | 16 | 32)) return codes[2];
  if (bits & 1) return codes[1];
  return codes[0];
}

// The forms with the parameter m: ESC [ n ~ as ESC [ n ; m ~, ESC [ A as
// ESC [ 1 ; m A, ESC O P as ESC [ 1 ; m P, ESC O 1 ; m P and ESC O m P.
std::vector<std::string> FormsWithParameter(std::string_view row, std::string_view parameter) {
  const std::string number(row.substr(2, row.size() - 3)), final(1, row.back()), m(parameter);
  if (row[1] == '[') return {Csi((number.empty() ? "1" : number) + ";" + m + final)};
  return {Csi("1;" + m + final), Ss3("1;" + m + final), Ss3(m + final)};
}

// The parameters a terminal sends: xterm's 2 to 16, kitty's from 1 to 256
// (with a press's event type, 1, or without), and some that none sends.
struct Parameter {
  std::string text;
  int m;  // 0: no terminal sends it, no key
};

std::vector<Parameter> Parameters() {
  std::vector<Parameter> parameters;
  for (int m : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 33, 65, 129, 194, 256}) {
    parameters.push_back({std::to_string(m), m});
  }
  for (int m : {1, 2, 5}) parameters.push_back({std::to_string(m) + ":1", m});
  // No key: out of range, a leading zero, a repeat, a release, no event.
  for (const char* text : {"0", "257", "02", "1:2", "1:3", "5:2", "2:3", "1:0", "1:", "1:1:1"}) {
    parameters.push_back({text, 0});
  }
  return parameters;
}

// Each row, and for each row the parameter applies to, its forms with each
// parameter.
std::vector<Case> TableCases() {
  std::vector<Case> cases;
  for (const TableRow& row : kTableRows) {
    cases.push_back({std::string(row.bytes), {F(row.codes[0])}});
    if (row.codes.size() == 1) continue;
    for (const Parameter& parameter : Parameters()) {
      for (std::string& form : FormsWithParameter(row.bytes, parameter.text)) {
        cases.push_back({std::move(form), parameter.m
                                              ? Keys{F(CodeWithParameter(row.codes, parameter.m))}
                                              : Keys{}});
      }
    }
  }
  return cases;
}

std::vector<Case> AllCases() {
  std::vector<Case> cases = AbortCases();
  for (Case& c : OtherCases()) cases.push_back(std::move(c));
  for (Case& c : MouseCases()) cases.push_back(std::move(c));
  for (Case& c : KeyboardProtocolCases()) cases.push_back(std::move(c));
  for (Case& c : TableCases()) cases.push_back(std::move(c));
  return cases;
}

std::string Shown(std::string_view bytes) {
  std::string shown;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x21 && byte < 0x7f) {
      shown += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02x>", byte);
      shown += hex;
    }
  }
  return shown;
}

// Feeds the bytes in pieces cut at `cuts`, one piece every `gap`, calling
// Expire before each as the wait loop does; then lets everything settle.
Keys Decode(std::string_view bytes, std::vector<std::size_t> cuts = {},
            milliseconds gap = milliseconds(0)) {
  KeyDecoder decoder;
  Keys keys;
  Clock::time_point now = kStart;
  cuts.push_back(bytes.size());
  std::size_t at = 0;
  for (std::size_t cut : cuts) {
    decoder.Expire(now, keys);
    decoder.Feed(bytes.substr(at, cut - at), now, keys);
    at = cut;
    now += gap;
  }
  decoder.Expire(now + std::chrono::seconds(1), keys);
  EXPECT_EQ(KeyDecoderProbe::PendingBytes(decoder), 0u);
  EXPECT_FALSE(decoder.Deadline());
  return keys;
}

TEST(KeyDecoderTable, DecodesEachCaseInOneRead) {
  for (const Case& c : AllCases()) {
    EXPECT_EQ(Decode(c.bytes), c.keys) << Shown(c.bytes);
  }
}

TEST(KeyDecoderTable, AnyTwoCutsDecodeAsOneRead) {
  for (const Case& c : AllCases()) {
    if (c.bytes.size() > 60) continue;  // the long junk case: one cut below
    for (std::size_t i = 0; i <= c.bytes.size(); ++i) {
      for (std::size_t j = i; j <= c.bytes.size(); ++j) {
        ASSERT_EQ(Decode(c.bytes, {i, j}), c.keys)
            << Shown(c.bytes) << " cut at " << i << " and " << j;
      }
    }
  }
}

TEST(KeyDecoderTable, AnyOneCutDecodesAsOneRead) {
  for (const Case& c : AllCases()) {
    for (std::size_t i = 0; i <= c.bytes.size(); ++i) {
      ASSERT_EQ(Decode(c.bytes, {i}), c.keys) << Shown(c.bytes) << " cut at " << i;
    }
  }
}

TEST(KeyDecoderTable, ByteByByteWithinTheTimeoutDecodesAsOneRead) {
  for (const Case& c : AllCases()) {
    std::vector<std::size_t> every_byte;
    for (std::size_t i = 1; i < c.bytes.size(); ++i) every_byte.push_back(i);
    EXPECT_EQ(Decode(c.bytes, every_byte), c.keys) << Shown(c.bytes);
    // Each byte well inside the timeout of the one before.
    EXPECT_EQ(Decode(c.bytes, every_byte, milliseconds(40)), c.keys)
        << Shown(c.bytes) << " 40 ms apart";
  }
}

// A line of terminfo_key_forms.txt: the bytes in C escapes, and the keys.
struct RecordedForm {
  std::string bytes;
  Keys keys;
};

std::string Unescaped(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i, 2) == "\\x") {
      bytes += static_cast<char>(std::stoi(std::string(text.substr(i + 2, 2)), nullptr, 16));
      i += 3;
    } else {
      bytes += text[i];
    }
  }
  return bytes;
}

Keys RecordedKeys(const std::string& text) {
  Keys keys;
  if (text == "-") return keys;
  std::istringstream list(text);
  for (std::string key; std::getline(list, key, ',');) {
    const int value = std::stoi(key.substr(1), nullptr, key[0] == 's' ? 10 : 16);
    keys.push_back(key[0] == 's' ? F(value) : Key(1, static_cast<char>(value)));
  }
  return keys;
}

std::vector<RecordedForm> TerminfoForms() {
  std::vector<RecordedForm> forms;
  std::ifstream file(ADQ_TERMINFO_KEY_FORMS);
  for (std::string line; std::getline(file, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string bytes, keys;
    fields >> bytes >> keys;
    forms.push_back({Unescaped(bytes), RecordedKeys(keys)});
  }
  return forms;
}

// Every key capability of the terminfo entries on a machine with
// ncurses-term decodes as it did when recorded (terminfo_keys.cpp), in one
// read and a byte per read.
TEST(KeyDecoderTerminfo, EveryRecordedFormDecodesAsRecorded) {
  const std::vector<RecordedForm> forms = TerminfoForms();
  ASSERT_FALSE(forms.empty()) << "no forms read from " << ADQ_TERMINFO_KEY_FORMS;
  for (const RecordedForm& form : forms) {
    std::vector<std::size_t> every_byte;
    for (std::size_t i = 1; i < form.bytes.size(); ++i) every_byte.push_back(i);
    EXPECT_EQ(Decode(form.bytes), form.keys) << Shown(form.bytes);
    EXPECT_EQ(Decode(form.bytes, every_byte), form.keys) << Shown(form.bytes) << " a byte per read";
  }
}

bool AnyAbortKey(const Keys& keys) { return std::any_of(keys.begin(), keys.end(), IsAbortKey); }

TEST(KeyDecoderAbort, OnlyTheF10FormsGiveAnAbortKey) {
  for (const Case& c : AbortCases()) {
    EXPECT_TRUE(AnyAbortKey(Decode(c.bytes))) << Shown(c.bytes);
  }
  for (const auto& cases : {OtherCases(), MouseCases(), KeyboardProtocolCases()}) {
    for (const Case& c : cases) EXPECT_FALSE(AnyAbortKey(Decode(c.bytes))) << Shown(c.bytes);
  }
}

// A mouse report's value in the UTF-8 form (1005): one byte below 128, two
// from there.
std::string Utf8Value(int value) {
  if (value < 0x80) return std::string(1, static_cast<char>(value));
  return {static_cast<char>(0xc0 | (value >> 6)), static_cast<char>(0x80 | (value & 0x3f))};
}

enum class MouseForm { kX10, kUtf8 };

std::string MouseReport(MouseForm form, int button, int column, int row) {
  if (form == MouseForm::kX10) {
    return Csi("M") + static_cast<char>(32 + button) + static_cast<char>(32 + column) +
           static_cast<char>(32 + row);
  }
  return Csi("M") + Utf8Value(32 + button) + Utf8Value(32 + column) + Utf8Value(32 + row);
}

// A window as large as X10 reaches across (223 columns) and 162 rows tall.
constexpr int kMouseColumns = 223;
constexpr int kMouseRows = 162;

// Where an X10 report's bytes hold what the UTF-8 form sends for one value,
// a lead C2-DF and a continuation 80-BF: a column 162-191 and a row 96-159
// (for these buttons, whose bytes are no leads). Read so, its third value
// is the byte after it.
bool X10ReadAsUtf8(int column, int row) {
  return column >= 162 && column <= 191 && row >= 96 && row <= 159;
}

// A press, a release, a drag, the wheel, and buttons whose X10 byte is Y
// (57) or n (78).
constexpr int kMouseButtons[] = {0, 3, 32, 64, 57, 78};

Keys DecodeBytewise(std::string_view bytes) {
  KeyDecoder decoder;
  Keys keys;
  for (const char c : bytes) decoder.Feed(std::string_view(&c, 1), kStart, keys);
  decoder.Expire(At(1000), keys);
  return keys;
}

// Every click at every position, alone and with an answer typed in the same
// instant, read whole and a byte per read: alone, no key at all; with the
// answer, that answer once, but where the X10 form's bytes read as the UTF-8
// form's, none: the lesser fault, the user sees nothing happen and presses
// again, where reading it as X10 would let a UTF-8 report's row byte answer.
TEST(KeyDecoderMouse, NoReportAtAnyPositionGivesAKey) {
  constexpr std::string_view kAnswers = "yYnN\r";
  for (const MouseForm form : {MouseForm::kX10, MouseForm::kUtf8}) {
    SCOPED_TRACE(form == MouseForm::kX10 ? "X10" : "UTF-8");
    int keys_alone = 0, answers_glued = 0, positions = 0, wrong = 0;
    for (const int button : kMouseButtons) {
      for (int column = 1; column <= kMouseColumns; ++column) {
        for (int row = 1; row <= kMouseRows; ++row) {
          const std::string report = MouseReport(form, button, column, row);
          const Key answer(1, kAnswers[static_cast<std::size_t>(positions++) % kAnswers.size()]);
          const bool lost = form == MouseForm::kX10 && X10ReadAsUtf8(column, row);
          const Keys expected = lost ? Keys{} : Keys{answer};
          const Keys alone = Decode(report), glued = Decode(report + answer);
          keys_alone += static_cast<int>(alone.size() + DecodeBytewise(report).size());
          answers_glued += static_cast<int>(glued.size());
          if ((glued != expected || DecodeBytewise(report + answer) != expected) && ++wrong <= 5) {
            ADD_FAILURE() << "button " << button << ", column " << column << ", row " << row << ": "
                          << Shown(report + answer);
          }
        }
      }
    }
    EXPECT_EQ(keys_alone, 0);
    EXPECT_EQ(wrong, 0);
    // Each button's answers: every position's, less X10's 30 columns by 64
    // rows read as UTF-8.
    const int per_button = kMouseColumns * kMouseRows - (form == MouseForm::kX10 ? 30 * 64 : 0);
    EXPECT_EQ(answers_glued, per_button * static_cast<int>(std::size(kMouseButtons)));
  }
}

// Reports glued to each other, as a drag sends them, then an answer.
TEST(KeyDecoderMouse, ReportsBackToBackThenAnAnswer) {
  for (const MouseForm form : {MouseForm::kX10, MouseForm::kUtf8}) {
    std::string drag;
    for (int column = 1; column <= kMouseColumns; ++column) {
      drag += MouseReport(form, 32, column, (column * 7) % kMouseRows + 1);
    }
    EXPECT_EQ(Decode(drag + "N" + MouseReport(form, 3, 100, 78) + "y"), (Keys{"N", "y"}));
    EXPECT_EQ(DecodeBytewise(drag + "N" + MouseReport(form, 3, 100, 78) + "y"), (Keys{"N", "y"}));
  }
}

// The wait loop's view: a fake clock, Expire whenever the deadline comes.
class KeyDecoderTimeout : public ::testing::Test {
 protected:
  void FeedAt(int ms, std::string_view bytes) {
    decoder_.Expire(At(ms), keys_);
    decoder_.Feed(bytes, At(ms), keys_);
  }
  void ExpireAt(int ms) { decoder_.Expire(At(ms), keys_); }

  KeyDecoder decoder_;
  Keys keys_;
};

TEST_F(KeyDecoderTimeout, LoneEscapeBecomesTheEscapeKeyAtTheDeadline) {
  EXPECT_FALSE(decoder_.Deadline());
  FeedAt(0, "\x1b");
  EXPECT_EQ(decoder_.Deadline(), At(50));
  EXPECT_EQ(KeyDecoderProbe::PendingBytes(decoder_), 1u);
  ExpireAt(49);
  EXPECT_TRUE(keys_.empty());
  ExpireAt(50);
  EXPECT_EQ(keys_, Keys{kEscapeKey});
  EXPECT_FALSE(decoder_.Deadline());
  EXPECT_EQ(KeyDecoderProbe::PendingBytes(decoder_), 0u);
}

TEST_F(KeyDecoderTimeout, LetterAfterTheTimeoutIsEscapeThenTheLetter) {
  FeedAt(0, "\x1b");
  FeedAt(60, "y");
  EXPECT_EQ(keys_, (Keys{kEscapeKey, "y"}));
}

TEST_F(KeyDecoderTimeout, LetterAfterTheTimeoutWithoutExpireIsStillEscapeThenTheLetter) {
  decoder_.Feed("\x1b", At(0), keys_);
  decoder_.Feed("y", At(60), keys_);
  EXPECT_EQ(keys_, (Keys{kEscapeKey, "y"}));
}

TEST_F(KeyDecoderTimeout, LetterWithinTheTimeoutIsAltLetter) {
  FeedAt(0, "\x1b");
  FeedAt(10, "y");
  EXPECT_EQ(keys_, Keys{F(21)});
  EXPECT_FALSE(decoder_.Deadline());
}

TEST_F(KeyDecoderTimeout, EscapeEscapeAtTheDeadlineIsAltEscape) {
  FeedAt(0, "\x1b");
  FeedAt(30, "\x1b");
  ExpireAt(79);
  EXPECT_TRUE(keys_.empty());
  ExpireAt(80);
  EXPECT_EQ(keys_, Keys{F(1)});
}

TEST_F(KeyDecoderTimeout, SequenceTricklingInWithinTheTimeoutIsOneKey) {
  FeedAt(0, "\x1b");
  FeedAt(10, "[");
  FeedAt(20, "2");
  FeedAt(30, "1");
  EXPECT_TRUE(keys_.empty());
  FeedAt(40, "~");
  EXPECT_EQ(keys_, Keys{F(68)});
}

TEST_F(KeyDecoderTimeout, TimeoutRunsFromTheLastByte) {
  FeedAt(0, "\x1b");
  FeedAt(45, "[");
  EXPECT_EQ(decoder_.Deadline(), At(95));
  FeedAt(90, "2");
  FeedAt(135, "1");
  FeedAt(180, "~");
  EXPECT_EQ(keys_, Keys{F(68)});
}

TEST_F(KeyDecoderTimeout, ReadWithNoBytesDoesNotMoveTheDeadline) {
  FeedAt(0, "\x1b");
  FeedAt(30, "");
  EXPECT_EQ(decoder_.Deadline(), At(50));
}

TEST_F(KeyDecoderTimeout, SequenceCutOffByTheTimeoutIsDroppedAndTheRestCountsOnItsOwn) {
  FeedAt(0, "\x1b[2");
  FeedAt(60, "1~");
  EXPECT_EQ(keys_, (Keys{"1", "~"}));
}

TEST_F(KeyDecoderTimeout, CutOffTokensAreDroppedAtTheDeadline) {
  for (const std::string& bytes : {Csi(""),
                                   Csi("2"),
                                   Csi("21"),
                                   Csi("21;"),
                                   Ss3(""),
                                   Ss3("1;"),
                                   Esc(Csi("21")),
                                   Esc(Ss3("")),
                                   Csi("["),
                                   Esc(Csi("[")),
                                   std::string("\xe2\x82"),
                                   std::string("\xf0"),
                                   Esc("\xc3"),
                                   Csi("M") + " ",
                                   Csi("M") + " Y\xc3",
                                   Csi("M") + " \xc3\x85",
                                   Esc("P"),
                                   Esc("]0;y"),
                                   Esc(Esc("_n")),
                                   Esc("^"),
                                   Esc("XY")}) {
    SCOPED_TRACE(Shown(bytes));
    KeyDecoder decoder;
    Keys keys;
    decoder.Feed(bytes, At(0), keys);
    decoder.Expire(At(49), keys);
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(decoder.Deadline(), At(50));
    decoder.Expire(At(50), keys);
    EXPECT_TRUE(keys.empty());
    EXPECT_FALSE(decoder.Deadline());
    EXPECT_EQ(KeyDecoderProbe::PendingBytes(decoder), 0u);
    decoder.Feed("y", At(60), keys);
    EXPECT_EQ(keys, Keys{"y"});
  }
}

TEST_F(KeyDecoderTimeout, CompleteInputLeavesNothingPending) {
  FeedAt(0, "y" + Csi("21~") + "\xc3\xa9" + Esc("n"));
  EXPECT_FALSE(decoder_.Deadline());
  EXPECT_EQ(KeyDecoderProbe::PendingBytes(decoder_), 0u);
  EXPECT_EQ(keys_, (Keys{"y", F(68), F(49)}));
}

// Reads arriving at the times given, the wait loop's Expire before each,
// then everything settled.
struct TimedCase {
  const char* name;
  std::vector<std::pair<int, std::string>> reads;  // ms, bytes
  Keys keys;
};

TEST_F(KeyDecoderTimeout, ReportsAndStringsKeepTogetherWithinTheTimeoutAndEndAtIt) {
  const TimedCase cases[] = {
      {"SCO's F1 typed alone is a key, the letter after it counts",
       {{0, Csi("M")}, {100, "y"}},
       {F(59), "y"}},
      {"SCO's F1 with a letter typed soon after is still a mouse report",
       {{0, Csi("M")}, {30, "y"}},
       {}},
      {"a mouse report trickling in is one report",
       {{0, Csi("M")}, {10, " "}, {20, "Y"}, {30, "!"}, {40, "n"}},
       {"n"}},
      {"a mouse report in UTF-8 trickling in",
       {{0, Csi("M") + "\xc3"}, {40, "\xbf"}, {80, "\xc3"}, {120, "\xbf"}, {160, "!"}, {170, "y"}},
       {"y"}},
      {"X10 from a large window, a letter typed soon after it: lost, read as the UTF-8 form's row",
       {{0, Csi("M") + " \xc3\x85"}, {30, "y"}, {60, "n"}},
       {"n"}},
      {"X10 from a large window, a letter typed after its time",
       {{0, Csi("M") + " \xc3\x85"}, {100, "y"}},
       {"y"}},
      {"a mouse report cut short by the timeout is dropped",
       {{0, Csi("M") + " Y"}, {60, "n"}},
       {"n"}},
      {"a string with no byte for the timeout is abandoned", {{0, Esc("P1$r")}, {60, "y"}}, {"y"}},
      {"a string trickling in stays one string",
       {{0, Esc("]11;")}, {40, "y"}, {80, "n"}, {120, "Y"}, {160, "\a"}, {170, "n"}},
       {"n"}},
      {"an ST after the timeout: the string was abandoned, the ESC is the Escape key",
       {{0, Esc("Py")}, {60, "\x1b"}, {120, "\\"}},
       {kEscapeKey, "\\"}},
      {"an F10 after a string abandoned", {{0, Esc("_y")}, {200, Csi("21~")}}, {kF10}},
  };
  for (const TimedCase& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDecoder decoder;
    Keys keys;
    int last = 0;
    for (const auto& [ms, bytes] : c.reads) {
      decoder.Expire(At(ms), keys);
      decoder.Feed(bytes, At(ms), keys);
      last = ms;
    }
    decoder.Expire(At(last + 1000), keys);
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(KeyDecoderProbe::PendingBytes(decoder), 0u);
  }
}

TEST(KeyDecoderBounds, PendingBytesStayBoundedOnEndlessSequences) {
  // Each endless token, then what ends it and a key.
  const std::pair<std::string, std::string> endless[] = {
      {Csi(std::string(10000, '1')), "~y"},
      {Csi(std::string(10000, ';')), "~y"},
      {Csi("1" + std::string(10000, ' ')), "~y"},
      {Esc(Ss3(std::string(10000, '2'))), "~y"},
      {Esc("P" + std::string(1 << 20, 'y')), Esc("\\") + "y"},
      {Esc("]0;" + std::string(1 << 20, 'n')), "\ay"},
      {Esc("X" + std::string(1 << 20, '\xc3')), Esc("\\") + "y"},
  };
  for (const auto& [bytes, end] : endless) {
    SCOPED_TRACE(Shown(bytes.substr(0, 8)));
    for (std::size_t piece : {bytes.size(), std::size_t{1}, std::size_t{7}}) {
      KeyDecoder decoder;
      Keys keys;
      std::size_t most = 0;
      for (std::size_t at = 0; at < bytes.size(); at += piece) {
        decoder.Feed(std::string_view(bytes).substr(at, piece), At(0), keys);
        most = std::max(most, KeyDecoderProbe::PendingBytes(decoder));
      }
      EXPECT_LE(most, 64u);
      decoder.Feed(end, At(0), keys);
      EXPECT_EQ(keys, Keys{"y"});
      EXPECT_EQ(KeyDecoderProbe::PendingBytes(decoder), 0u);
    }
  }
}

}  // namespace
}  // namespace adq
