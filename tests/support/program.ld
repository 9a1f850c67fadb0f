/* Test programs: one flat image from 0x0100 of the PSP's segment, as a one-segment MZ header
   loads it. image_end is where a test may append its data (a table of calls and their buffers). */
ENTRY(entry)
SECTIONS
{
  . = 0x0100;
  .image : {
    KEEP(*(.entry_stub))
    *(.text .text.*)
    *(.rodata .rodata.*)
    *(.data .data.*)
    *(.bss .bss.* COMMON)
    . = ALIGN(16);
    image_end = .;
  }
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame) *(.llvm_addrsig) }
}
