// Within the conventions: the host-text rule, and how a finding shows a text.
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

// The entries' departures from the host's texts beyond `named`, the identity
// entries out of form, and lines of `named` that name no text of the host's.
void check_host_texts(std::span<const catalogue::Entry> entries, std::span<const Departure> named,
                      std::vector<catalogue::Finding>& findings);

} // namespace conventions
