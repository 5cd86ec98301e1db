// The page the console core holds and every platform shows: 80x25 cells,
// each a code page 437 character in a PC colour pair.
#pragma once

#include <array>
#include <cstdint>

#include "console/console.h"

namespace adq {

struct PageCell {
  unsigned char character = ' ';
  std::uint8_t foreground = kLightGrey;
  std::uint8_t background = kBlack;
  bool operator==(const PageCell&) const = default;

  // The PC's attribute byte, as text video memory and the Windows console
  // hold it: foreground in the low four bits, background in the next three.
  constexpr std::uint8_t Attribute() const {
    return static_cast<std::uint8_t>((foreground & 0x0f) | (background & 0x07) << 4);
  }
};

struct Page {
  std::array<PageCell, kScreenRows * kScreenColumns> cells{};

  // Row 1-25, column 1-80.
  PageCell& At(int row, int column) { return cells[Index(row, column)]; }
  const PageCell& At(int row, int column) const { return cells[Index(row, column)]; }
  static constexpr std::size_t Index(int row, int column) {
    return static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1));
  }
};

}  // namespace adq
