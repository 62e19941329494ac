// libgettextpo's reading of a PO file, matched message for message with the
// lexer's, which alone knows lines and NULs.
#include "lib/catalogue/finding.h"
#include "lib/po/as_gettext.h"
#include "lib/po/gettext.h"

namespace po {
namespace {

using catalogue::BadInput;

// A string as libgettextpo hands it over: cut at its first NUL.
std::string_view as_cut(const std::string& s) { return std::string_view(s.c_str()); }

bool same(const char* given, const std::string& scanned) {
  return given && std::string_view(given) == as_cut(scanned);
}

} // namespace

void hold_to_gettext(std::string_view bytes, const std::string& shown,
                     const std::optional<std::vector<Scanned>>& scanned) {
  const PoFile po = read_po(bytes, shown);
  std::vector<po_message_t> messages;
  po_message_iterator_t it = po_message_iterator(po.get(), nullptr);
  for (po_message_t m; (m = po_next_message(it));)
    messages.push_back(m);
  po_message_iterator_free(it);
  bool placed = scanned && scanned->size() == messages.size();
  for (std::size_t i = 0; placed && i < messages.size(); ++i) {
    const po_message_t m = messages[i];
    const Scanned& s = (*scanned)[i];
    const char* context = po_message_msgctxt(m);
    placed = s.obsolete == (po_message_is_obsolete(m) != 0) &&
             s.has_context == (context != nullptr) && (!context || same(context, s.context)) &&
             same(po_message_msgid(m), s.id) &&
             s.plural == (po_message_msgid_plural(m) != nullptr) &&
             (s.plural || same(po_message_msgstr(m), s.str)) &&
             (s.obsolete || s.fuzzy == (po_message_is_fuzzy(m) != 0));
  }
  // the lexer's own refusal, when it read nothing, says the same
  if (scanned && !placed)
    throw BadInput(shown +
                   ": packtool reads it otherwise than gettext does; save it again with "
                   "msgcat " +
                   shown + " -o " + shown);
}

} // namespace po
