// The BIOS and DOS services the DOS programs use, one inline call each. The
// programs run in the tiny model: CS = DS = ES = SS, so a near pointer is an
// offset in that one segment.
#pragma once

#include <cstdint>

namespace adq::dos {

// A real-mode address, segment and offset.
struct FarAddress {
  std::uint16_t offset = 0;
  std::uint16_t segment = 0;
};

// The BIOS data area's byte at 0040:offset.
inline std::uint8_t BiosDataByte(std::uint16_t offset) {
  std::uint8_t value;
  asm volatile(
      "pushw %%es\n\tmovw $0x40, %%ax\n\tmovw %%ax, %%es\n\tmovb %%es:(%%bx), %%al\n\tpopw %%es"
      : "=a"(value)
      : "b"(offset)
      : "memory");
  return value;
}

// int 10h AH=0Fh: the video mode, and the display page shown.
struct VideoState {
  std::uint8_t mode;
  std::uint8_t page;
};
inline VideoState ReadVideoState() {
  std::uint16_t ax = 0x0f00;
  std::uint16_t bx;
  asm volatile("int $0x10" : "+a"(ax), "=b"(bx) : : "memory");
  return {static_cast<std::uint8_t>(ax), static_cast<std::uint8_t>(bx >> 8)};
}

// int 11h: the equipment word the BIOS found at start; bits 4-5 the display.
inline std::uint16_t EquipmentWord() {
  std::uint16_t ax;
  asm volatile("int $0x11" : "=a"(ax) : : "memory");
  return ax;
}

// int 10h AH=05h: shows display page `page` of a text mode.
inline void ShowDisplayPage(std::uint8_t page) {
  std::uint16_t ax = static_cast<std::uint16_t>(0x0500 | page);
  asm volatile("int $0x10" : "+a"(ax) : : "memory");
}

// int 10h AH=00h.
inline void SetVideoMode(std::uint8_t mode) {
  std::uint16_t ax = mode;
  asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
               : "+a"(ax)
               :
               : "bx", "cx", "dx", "si", "di", "memory");
}

// int 10h AH=03h on page 0: the cursor's position (DH row, DL column, from
// 0) and shape (CH first scan line, CL last).
struct CursorState {
  std::uint16_t position;
  std::uint16_t shape;
};
inline CursorState ReadCursor() {
  std::uint16_t ax = 0x0300, cx, dx;
  asm volatile("int $0x10" : "+a"(ax), "=c"(cx), "=d"(dx) : "b"(std::uint16_t{0}) : "memory");
  return {dx, cx};
}

// int 10h AH=01h; bit 5 of the first scan line hides the cursor.
inline constexpr std::uint16_t kHiddenCursorShape = 0x2000;
inline void SetCursorShape(std::uint16_t shape) {
  std::uint16_t ax = 0x0100;
  asm volatile("int $0x10" : "+a"(ax) : "c"(shape) : "memory");
}

// int 10h AH=02h on page 0; row and column from 0.
inline void SetCursorPosition(std::uint8_t row, std::uint8_t column) {
  std::uint16_t ax = 0x0200;
  asm volatile("int $0x10"
               : "+a"(ax)
               : "b"(std::uint16_t{0}), "d"(static_cast<std::uint16_t>(row << 8 | column))
               : "memory");
}

// int 16h AH=01h: whether a key waits, and which (AL character, AH scan code).
inline bool KeyWaiting(std::uint16_t& key) {
  std::uint16_t ax = 0x0100;
  bool none;
  asm volatile("int $0x16" : "+a"(ax), "=@ccz"(none) : : "memory");
  key = ax;
  return !none;
}

// int 16h AH=00h: takes the oldest key, waiting for one if none is there.
inline std::uint16_t ReadKey() {
  std::uint16_t ax = 0x0000;
  asm volatile("int $0x16" : "+a"(ax) : : "memory");
  return ax;
}

// int 21h AH=40h on handle 2, standard error, which COMMAND.COM never
// redirects: the screen.
inline void WriteStandardError(const char* text, std::uint16_t size) {
  std::uint16_t ax = 0x4000;
  asm volatile("int $0x21"
               : "+a"(ax), "+c"(size)
               : "b"(std::uint16_t{2}),
                 "d"(static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(text)))
               : "memory", "cc");
}

// int 2Fh AX=1680h: gives the rest of the time slice to a multitasker;
// false when none answers.
inline bool ReleaseTimeSlice() {
  std::uint16_t ax = 0x1680;
  asm volatile("int $0x2f" : "+a"(ax) : : "bx", "cx", "dx", "si", "di", "memory");
  return (ax & 0xff) == 0;
}

// Sleeps until the next interrupt.
inline void HaltUntilInterrupt() { asm volatile("sti\n\thlt" : : : "memory"); }

// int 21h AH=35h.
inline FarAddress InterruptVector(std::uint8_t number) {
  std::uint16_t ax = static_cast<std::uint16_t>(0x3500 | number);
  std::uint16_t segment, offset;
  asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %%cx\n\tpopw %%es"
               : "+a"(ax), "=b"(offset), "=c"(segment)
               :
               : "memory");
  return {offset, segment};
}

// int 21h AH=25h.
inline void SetInterruptVector(std::uint8_t number, FarAddress handler) {
  std::uint16_t ax = static_cast<std::uint16_t>(0x2500 | number);
  asm volatile("pushw %%ds\n\tmovw %%cx, %%ds\n\tint $0x21\n\tpopw %%ds"
               : "+a"(ax)
               : "c"(handler.segment), "d"(handler.offset)
               : "memory");
}

// This program's segment.
inline std::uint16_t CodeSegment() {
  std::uint16_t cs;
  asm("movw %%cs, %0" : "=r"(cs));
  return cs;
}

// A near address in this program's segment, as a far one.
inline FarAddress Here(const void* near_address) {
  return {static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(near_address)),
          CodeSegment()};
}

}  // namespace adq::dos
