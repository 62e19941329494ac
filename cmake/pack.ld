/* The DLL's link: ld's default script for PE32+ cut to what the pack holds.
   The default always writes an import list's terminator (an .idata section
   of 24 bytes, a page of the file) and constructor lists, even for a module
   that imports and constructs nothing. The pack imports nothing, runs no code
   on load and has no thread-local data; the link fails if that changes. */
OUTPUT_FORMAT(pei-x86-64)
SECTIONS
{
  . = SIZEOF_HEADERS;
  . = ALIGN(__section_alignment__);
  .text __image_base__ + (__section_alignment__ < 0x1000 ? . : __section_alignment__) :
  {
    *(.text)
    *(SORT(.text$*))
    *(.text.*)
  }
  .data BLOCK(__section_alignment__) :
  {
    *(.data)
    *(.data2)
    *(SORT(.data$*))
  }
  .rdata BLOCK(__section_alignment__) :
  {
    *(.rdata)
    *(SORT(.rdata$*))
  }
  .pdata BLOCK(__section_alignment__) : { KEEP(*(.pdata*)) }
  .xdata BLOCK(__section_alignment__) : { KEEP(*(.xdata*)) }
  .bss BLOCK(__section_alignment__) :
  {
    *(.bss)
    *(COMMON)
  }
  .edata BLOCK(__section_alignment__) : { *(.edata) }
  /DISCARD/ :
  {
    *(.debug$S)
    *(.debug$T)
    *(.debug$F)
    *(.drectve)
    *(.note.GNU-stack)
    *(.gnu.lto_*)
  }
  /* What the pack must not have; an empty section is left out of the file. */
  .unwanted BLOCK(__section_alignment__) :
  {
    *(.idata$*)
    *(.ctors) *(.ctors.*) *(.dtors) *(.dtors.*)
    *(.CRT$*)
    *(.tls) *(.tls$*)
  }
  ASSERT(SIZEOF(.unwanted) == 0,
         "the pack imports, constructs or keeps per thread something; it must not")
  .rsrc BLOCK(__section_alignment__) : SUBALIGN(4)
  {
    KEEP(*(.rsrc))
    KEEP(*(.rsrc$*))
  }
  .reloc BLOCK(__section_alignment__) : { *(.reloc) }
}
