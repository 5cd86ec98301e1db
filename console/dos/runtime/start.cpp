// A .COM program's start. DOS loads the image at offset 100h of one segment
// and jumps there with CS = DS = ES = SS. Before the first 32-bit
// instruction the code checks for a 386 and for the memory the image, its
// data, heap and stack need, and says so and ends with status 1 otherwise.
#include <cstddef>
#include <cstring>

#include "console/dos/runtime/runtime.h"

extern "C" unsigned char __bss_start[], __bss_end[];
extern "C" void (*__init_array_start[])(), (*__init_array_end[])();

int main();

asm(R"(
  .section .text.start,"ax",@progbits
  .globl _start
_start:
  cld
  # An 8086 or 186 keeps flags 12-15 set, a 286 in real mode keeps them clear.
  pushfw
  popw %bx
  movw %bx, %ax
  andw $0x0fff, %ax
  pushw %ax
  popfw
  pushfw
  popw %ax
  andw $0xf000, %ax
  cmpw $0xf000, %ax
  je .Lno_386
  movw %bx, %ax
  orw $0x7000, %ax
  pushw %ax
  popfw
  pushfw
  popw %ax
  pushw %bx
  popfw
  testw $0x7000, %ax
  jz .Lno_386
  # The word at PSP:0002 is the segment past the memory DOS gave us.
  movw 0x2, %ax
  movw %cs, %bx
  subw %bx, %ax
  cmpw $__paragraphs_needed, %ax
  jb .Lno_memory
  movl $__stack_top, %esp
  calll adq_dos_start
.Lno_386:
  movw $.Lno_386_text, %dx
  jmp .Lsay_and_exit
.Lno_memory:
  movw $.Lno_memory_text, %dx
.Lsay_and_exit:
  movb $0x09, %ah
  int $0x21
  movw $0x4c01, %ax
  int $0x21
.Lno_386_text:
  .ascii "This program needs a 386 or later.\r\n$"
.Lno_memory_text:
  .ascii "Not enough memory for this program.\r\n$"
)");

extern "C" [[noreturn]] void adq_dos_start() {
  std::memset(__bss_start, 0, static_cast<std::size_t>(__bss_end - __bss_start));
  for (auto* construct = __init_array_start; construct != __init_array_end; ++construct)
    (*construct)();
  adq::dos::Exit(static_cast<unsigned char>(main()));
}
