// libgettextpo's reading of a PO file, matched message for message with
// the lexer's, which alone knows lines and NULs.
#include "lib/po/reading.h"

#include "lib/catalogue/finding.h"
#include "lib/po/gettext.h"
#include "lib/po/positions.h"
#include "lib/text/utf.h"

namespace po {
namespace {

using catalogue::BadInput;

// A string as libgettextpo hands it over: cut at its first NUL.
std::string_view as_cut(const std::string& s) { return std::string_view(s.c_str()); }

bool same(const char* given, const std::string& scanned) {
  return given && std::string_view(given) == as_cut(scanned);
}

} // namespace

std::vector<PoEntry> read_entries(std::string_view bytes, const std::string& shown) {
  bytes = text::without_bom(bytes); // as editors on Windows save it; no line of its own
  const PoFile po = read_po(bytes, shown);
  std::vector<po_message_t> messages;
  po_message_iterator_t it = po_message_iterator(po.get(), nullptr);
  for (po_message_t m; (m = po_next_message(it));)
    messages.push_back(m);
  po_message_iterator_free(it);

  // Where each message stands comes from the lexer; it must have read the
  // file as libgettextpo did, message for message, or no line it gives is
  // trusted.
  const std::optional<std::vector<Scanned>> scanned = scan(bytes);
  bool placed = scanned && scanned->size() == messages.size();
  for (std::size_t i = 0; placed && i < messages.size(); ++i) {
    const po_message_t m = messages[i];
    const Scanned& s = (*scanned)[i];
    const char* context = po_message_msgctxt(m);
    placed = s.obsolete == (po_message_is_obsolete(m) != 0) &&
             s.has_context == (context != nullptr) && (!context || same(context, s.context)) &&
             same(po_message_msgid(m), s.id) &&
             s.plural == (po_message_msgid_plural(m) != nullptr) &&
             (s.plural || same(po_message_msgstr(m), s.str));
  }
  if (!placed)
    throw BadInput(shown +
                   ": packtool cannot tell at which line each entry stands (a layout it does "
                   "not read); save it again with msgcat " +
                   shown + " -o " + shown);

  std::vector<PoEntry> entries;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const po_message_t m = messages[i];
    const Scanned& s = (*scanned)[i];
    if (s.obsolete)
      continue;
    if (s.nul_line)
      throw BadInput(catalogue::finding_line(
          {s.has_context ? std::string(as_cut(s.context)) : "", shown, s.nul_line,
           catalogue::Rule::PoEntry,
           "the entry holds a NUL (\\0, an escape whose low 8 bits are 0, or the byte itself), "
           "which a text cannot hold"}));
    if (!s.has_context && s.id.empty())
      continue; // the header
    PoEntry e{s.line, s.str_line, std::nullopt, po_message_msgid(m),
              s.plural ? "" : po_message_msgstr(m)};
    if (s.has_context)
      e.key = po_message_msgctxt(m);
    e.fuzzy = po_message_is_fuzzy(m) != 0;
    e.plural = s.plural;
    entries.push_back(std::move(e));
  }
  if (entries.empty()) {
    const bool cr_only = bytes.find('\r') != bytes.npos && bytes.find('\n') == bytes.npos;
    throw BadInput(shown + " holds no entry of the catalogue" +
                   (cr_only ? " (its lines end in CR alone, which PO files do not take)"
                            : " (a header alone, or nothing that reads as an entry)"));
  }
  if (!declares_utf8(po))
    throw BadInput(shown + ": the header does not declare charset=UTF-8");
  return entries;
}

} // namespace po
