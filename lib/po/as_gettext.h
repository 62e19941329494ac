// Where libgettextpo is (Linux), a PO file is read by it too and must say
// what the project's own lexer read.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/po/positions.h"

namespace po {

// `bytes` (a PO file without its byte-order mark) as libgettextpo reads it:
// refused in its words on any error it reports, and refused when it reads
// messages other than `scanned`, the lexer's reading, holds (nullopt: the
// lexer did not read the file). Where there is no libgettextpo, nothing.
// Throws catalogue::BadInput naming `shown`.
void hold_to_gettext(std::string_view bytes, const std::string& shown,
                     const std::optional<std::vector<Scanned>>& scanned);

} // namespace po
