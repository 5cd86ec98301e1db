/* A .COM program: one 64 KB segment, the image loaded at 100h. After the
   image come .bss, the heap and the stack; the sizes of the last two are
   given with --defsym=__heap_size=... and --defsym=__stack_size=... */
OUTPUT_FORMAT("elf32-i386")
ENTRY(_start)

SECTIONS
{
  . = 0x100;
  .text : { KEEP(*(.text.start)) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .init_array : {
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*) .init_array))
    __init_array_end = .;
  }
  .data : { *(.data .data.*) }
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*) *(COMMON)
    __bss_end = .;
  }
  . = ALIGN(16);
  __heap_start = .;
  . += __heap_size;
  __heap_end = .;
  . += __stack_size;
  . = ALIGN(16);
  __stack_top = .;
  /* In paragraphs from the segment's start, the PSP included. */
  __paragraphs_needed = __stack_top / 16;
  /* 32-bit addressing through ESP must stay inside the segment. */
  ASSERT(__stack_top <= 0xfff0, "the image, data, heap and stack do not fit in 64 KB")

  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.fini_array*) }
}
