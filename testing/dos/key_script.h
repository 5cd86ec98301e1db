// What the DOS key feeder and the runner of its scenarios agree on: the
// kinds of keys in a keys file and the layout of a screens file's records.
#pragma once

#include <cstddef>
#include <cstdint>

namespace adq::dos_testing {

// The keys file's header: the rows to start the program in (0: as found, 50:
// the VGA's 8x8 font), the memory in KB to leave it (two bytes, low first;
// 0: all there is), then the cursor shape to start it with (two bytes, last
// scan line first; 0: as found). Three bytes a key follow: kind, character,
// scan code.
inline constexpr std::size_t kKeysHeaderBytes = 5;

enum class KeyKind : std::uint8_t {
  kHeld = 'H',        // let through once the program waits
  kTypedAhead = 'A',  // let through at once
  kCtrlBreak = 'B',   // once the program waits: int 1Bh, then key 0000h
};

enum class RecordKind : std::uint8_t {
  kStart = 'S',    // before the program starts
  kWaiting = 'W',  // the program waits; the next key is let through after
  kEnded = 'E',    // after it ended; bytes 1 and 2: int 21h AH=4Dh's AL, AH
};

// The exit status of a program that KEYFEED ended because it waited for a
// key after the last one.
inline constexpr std::uint8_t kStatusStillWaiting = 0xee;

// Header: kind, exit status, how it ended, the BIOS's rows on screen minus
// one (0040:0084), cursor row and column on page 0 (from 0), cursor shape's
// first and last scan line, then for the break vectors (int 1Bh and 23h) how
// they compare with those before the program ran (kBreakVectors...), the
// display page shown (0040:0062), the video mode (0040:0049), then padding.
// Then 80x25 words of page 0's text memory (at B000:0000 in the monochrome
// mode 7, else at B800:0000): character, attribute.
inline constexpr std::size_t kRecordHeaderBytes = 16;
enum BreakVectors : std::uint8_t {
  kBreakVectorsAsBefore = 0,
  kBreakVectorsChanged = 1,
  kBreakVectorsMixed = 2
};
inline constexpr std::size_t kScreenBytes = 4000;
inline constexpr std::size_t kRecordBytes = kRecordHeaderBytes + kScreenBytes;

}  // namespace adq::dos_testing
