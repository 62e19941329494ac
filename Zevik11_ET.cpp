// The pack's exports: one text entry for each line of the catalogue.
#include "entry/text_entry.h"

#define ENTRY(key, text) ZEVIK_TEXT_ENTRY(key, text)
#include "catalogue/tables.def"
