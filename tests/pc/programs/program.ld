/* Test programs: one flat image from 0x0100 of the PSP's segment, as our MZ header loads it.
   image_end is where the test appends its data (the service call table and its buffers). */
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
