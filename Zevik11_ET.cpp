// The pack's exports: one text entry for each line of the catalogue. Which
// names leave the module is Zevik11_ET.def's to say, the host's key list.
#include "entry/text_entry.h"

#define ENTRY(key, text) ZEVIK_TEXT_ENTRY(key, text)
#include "catalogue/tables.def"
