// One run of KEYFEED.COM and ADQ.COM in a headless DOSBox of its own: the
// keys go in as a keys file, the screens come back as records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testing/dos/key_script.h"

namespace adq::dos_testing {

struct ScriptKey {
  KeyKind kind;
  std::uint16_t bios_code;  // AH scan code, AL character
};

struct ScreenRecord {
  RecordKind kind;
  std::uint8_t exit_status;
  std::uint8_t how_ended;  // int 21h AH=4Dh's AH: 0 a normal end
  int rows;                // on screen, as the BIOS keeps them
  int cursor_row;          // from 0
  int cursor_column;
  std::uint16_t cursor_shape;
  BreakVectors break_vectors;
  int display_page;  // shown
  int video_mode;
  std::vector<std::uint8_t> text;  // page 0's character, attribute; 80x25

  bool CursorHidden() const { return (cursor_shape & 0x2000) != 0; }
  std::uint8_t Character(int row, int column) const { return text[Index(row, column)]; }
  std::uint8_t Attribute(int row, int column) const { return text[Index(row, column) + 1]; }
  static std::size_t Index(int row, int column) {
    return static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2);
  }
};

struct DosBoxRun {
  std::vector<ScreenRecord> records;
  std::string failure;  // empty when DOSBox ran and the records are whole
};

// How the program is started: on a screen of 25 rows (DOSBox's own) or 50,
// with all free memory or only so many KB; ADQ.COM or another file; on
// DOSBox's machine of the kind ADQ.COM is for or another; with page 0 of
// the text screen shown, or page 1 (left so by PAGEONE.COM); with the
// cursor in DOSBox's shape or another; after DIR has listed the run's
// directory on screen, or not.
struct StartWith {
  std::uint8_t rows = 0;            // 0: as DOSBox starts
  std::uint16_t memory_kb = 0;      // 0: all there is
  std::string adq{};                // empty: ADQ.COM from `programs`
  std::string machine = "svga_s3";  // DOSBox's machine= setting
  bool page_one = false;
  std::uint16_t cursor_shape = 0;  // first scan line high, last low; 0: as found
  bool listing = false;
};

// `programs` holds ADQ.COM, KEYFEED.COM and PAGEONE.COM.
DosBoxRun RunInDosBox(const std::string& programs, const std::vector<ScriptKey>& keys,
                      const StartWith& start = {});

}  // namespace adq::dos_testing
