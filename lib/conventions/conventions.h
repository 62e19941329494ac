// The conventions that every key and text of the catalogue keeps: the tests
// run them over the compiled-in catalogue, the translators' tool over the
// table sources.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "lib/catalogue/entry.h"
#include "lib/catalogue/finding.h"

namespace conventions {

// Every way in which the entries break the conventions; empty when they keep them.
std::vector<catalogue::Finding> check(std::span<const catalogue::Entry> entries);

// Where the groups of keys that share one text are listed, relative to the repository.
inline constexpr const char* kSharedTextFile = "lib/conventions/shared_texts.def";

// The groups of keys that kSharedTextFile lists as sharing one text, each
// with its line in that file.
struct SharedGroup {
  std::vector<std::string_view> keys;
  int line;
};
std::span<const SharedGroup> shared_groups();

} // namespace conventions
