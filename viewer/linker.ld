/* The viewer's image map, from 0x0100 of the program segment: entry stub, banner, code, then the
   data items one named section each, in the order the builder and the document image rely on.
   The document header, text and line table follow the last item; the builder appends them. */
ENTRY(entry)

SECTIONS
{
  . = 0x0100;
  /* x86 reads code and data at any address: no input section is padded to its alignment. */
  .image : SUBALIGN(1) {
    KEEP(*(.entry_stub))
    banner = .;
    KEEP(*(.banner))
    viewer_code = .;
    KEEP(*(.text.viewer_start))
    *(.text .text.*)
    *(.rodata .rodata.*)
    viewer_code_end = .;
    KEEP(*(.item.write_prompt))
    KEEP(*(.item.file_name_record))
    KEEP(*(.item.current_attribute))
    KEEP(*(.item.status_template))
    KEEP(*(.item.key_table))
    KEEP(*(.item.title_text))
    second_group = .;
    KEEP(*(.item.search_record))
    KEEP(*(.item.find_prompt))
    KEEP(*(.item.top_line))
    KEEP(*(.item.column_offset))
    KEEP(*(.item.paint_row))
    document_header = .;
  }

  /* The header is not part of the viewer's bytes: these names only give the viewer its addresses. */
  text_length = document_header;
  entry_count = document_header + 2;
  line_table_address = document_header + 4;
  text = document_header + 6;

  /* Every byte the viewer owns must be one of the items above. */
  .stray : { *(.data .data.* .bss .bss.* COMMON) }

  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame) *(.llvm_addrsig) }
}

ASSERT(banner == 0x0105, "the entry stub must be 5 bytes: near call and int 20h")
ASSERT(viewer_code == 0x023D, "the banner must be 312 bytes ending in 0x1A")
ASSERT(SIZEOF(.stray) == 0, "viewer data outside the named items: give it a .item section")
ASSERT(title_text - second_group == -80, "title_text must be exactly 80 bytes")
ASSERT(document_header < 0x2000, "the viewer has grown past 8 KiB")
