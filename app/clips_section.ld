/* The recitation clips, read only when played, at an address of their own, well past the other
   constants: the linker then gives them a segment of their own and the kernel a mapping of its
   own. The kernel maps a file's pages in whole folios, up to hundreds of KB around a page read;
   in the same mapping as the pictures and texts, reading the main art mapped 140 KB of clips. */
SECTIONS
{
  nadrasil_clips ALIGN(0x200000) : { KEEP(*(nadrasil_clips)) }
}
INSERT AFTER .rodata;
