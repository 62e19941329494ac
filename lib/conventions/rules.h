// Within lib/conventions: shown() (in host_rule.cpp) and the shared-text rule (shared_rule.cpp).
#pragma once

#include <map>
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

// The entries of `group` whose texts differ from the rest of it.
void check_shared(const SharedGroup& group,
                  const std::map<std::string_view, const catalogue::Entry*>& by_key,
                  std::vector<catalogue::Finding>& findings);

} // namespace conventions
