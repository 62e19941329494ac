// Within the conventions: how a finding shows a text.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/catalogue/entry.h"
#include "lib/catalogue/finding.h"
#include "lib/conventions/conventions.h"

namespace conventions {

// A text in quotes and in the tables' notation, so a finding stays one line;
// one far longer than any text is cut.
std::string shown(std::u16string_view text);

} // namespace conventions
