// A PO file's entries as the import takes them: the project's lexer's
// reading, each entry placed at its line, held to libgettextpo's where that is.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace po {

struct PoEntry {
  int line;                       // of its msgctxt, else of its msgid
  int msgid_line;                 // where an edited msgid is set back
  int msgstr_line;                // where its translation is mended
  std::optional<std::string> key; // the msgctxt
  std::string msgid, msgstr;      // as libgettextpo decoded them
  bool fuzzy = false, plural = false;
};

// The entries of the PO file `bytes` (a byte-order mark at the start is
// taken), but its header and obsolete entries. Throws catalogue::BadInput,
// naming `shown` and the line, for a file that is not a UTF-8 PO file of one
// domain, whose entries cannot be placed at their lines, that holds a NUL in
// any spelling, or that holds no entry at all.
std::vector<PoEntry> read_entries(std::string_view bytes, const std::string& shown);

// The same, read by the project's lexer alone, as where there is no
// libgettextpo; where there is, read_entries takes what this takes, entry for
// entry, or refuses the file.
std::vector<PoEntry> lexed_entries(std::string_view bytes, const std::string& shown);

} // namespace po
