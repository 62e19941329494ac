// The pack's exports: one text entry for each line of the catalogue. Which
// names leave the module is Zevik11_ET.def's to say, the host's key list.
#include "entry/text_entry.h"

// A text the host fixes is exported as any other; the context is for the tools.
#define ENTRY(key, text, ...) ZEVIK_TEXT_ENTRY(key, text)
#define HOST(key, text, ...) ZEVIK_TEXT_ENTRY(key, text)
#define PLACE(where)
#include "catalogue/tables.def"
