// No libgettextpo (the Windows tool): the lexer alone reads the PO file, the
// lexer that the differential fuzzer holds to libgettextpo on Linux.
#include "lib/po/as_gettext.h"

namespace po {

void hold_to_gettext(std::string_view, const std::string&,
                     const std::optional<std::vector<Scanned>>&) {}

} // namespace po
