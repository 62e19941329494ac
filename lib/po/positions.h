// Where each message of a PO file stands and what its strings hold in full,
// which libgettextpo keeps neither of: it gives no lines, and a string that
// holds a NUL comes out of it cut there.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace po {

struct Scanned {
  int line = 0;     // of its msgctxt, else of its msgid
  int id_line = 0;  // of its msgid
  int str_line = 0; // of its (first) msgstr
  bool obsolete = false, has_context = false, plural = false;
  bool fuzzy = false;           // its flags ("#, ...") say fuzzy
  std::string context, id, str; // decoded, a NUL kept as it is
  int nul_line = 0;             // the first line whose string puts a NUL into it; 0 for none
};

// The messages of `bytes` (a PO file without its byte-order mark) in file
// order, read token by token as gettext's own lexer reads them, whatever the
// lines; nullopt when a token is one this reading does not know, or the
// keywords do not follow one another as a message's do (msgctxt, msgid, then
// msgstr or msgid_plural and msgstr[N], each with its strings, a message on
// "#~" lines or on none), so that the caller refuses the file rather than
// guess what it says.
std::optional<std::vector<Scanned>> scan(std::string_view bytes);

} // namespace po
