// Within the conventions: the rules' names, how a finding shows a text
// (rules.cpp), and the shared-text rule (shared_rule.cpp).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/catalogue/entry.h"
#include "lib/catalogue/finding.h"
#include "lib/conventions/conventions.h"

namespace conventions {

// The rules that kExceptionFile may name, as it names them.
inline constexpr std::string_view kRuleNames[] = {
    "LowerCaseStart", "FullStop",  "UnspacedMark", "UnspacedColon", "DegreeSign",
    "Apostrophe",     "Ampersand", "ZCaron",       "Eth",           "EmptyLine",
    "BarePercent",    "EmptyText", "IrregularKey",
};

// A text in quotes and in the tables' notation, so a finding stays one line;
// one far longer than any text is cut.
std::string shown(std::u16string_view text);

// Two entries with one text that no group lists together, and the entries of
// each group whose texts differ from the rest of it.
void check_shared(std::span<const catalogue::Entry> entries, const Rules& rules,
                  std::vector<catalogue::Finding>& findings);

} // namespace conventions
