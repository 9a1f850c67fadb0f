/* Hostile test programs: one flat image from 0x0100 of the PSP's segment. */
ENTRY(entry)
SECTIONS
{
  . = 0x0100;
  .image : { KEEP(*(.entry_stub)) *(.text .text.*) }
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame) *(.llvm_addrsig) }
}
