// A source tree as every subcommand that reads it checks it, so that each
// reports the tree in the same words as packtool check.
#pragma once

#include <filesystem>
#include <vector>

#include "lib/catalogue/finding.h"
#include "lib/catalogue/sources.h"
#include "lib/conventions/conventions.h"

namespace conventions {

struct Checked {
  catalogue::Sources sources;
  Rules rules; // as the tree's rule files have them
  // what packtool check reports for the tree: the readers' problems, then
  // the conventions' findings
  std::vector<catalogue::Finding> findings;
};

// What packtool check reports for `sources`, the tables of `repository` as
// read or as an import would write them, held to `rules`: the readers'
// problems, then the conventions' findings.
std::vector<catalogue::Finding> check_sources(const std::filesystem::path& repository,
                                              const catalogue::Sources& sources,
                                              const Rules& rules);

// Reads the catalogue and the rule files of `repository` and checks it; throws
// catalogue::BadInput when catalogue/tables.def cannot be read.
Checked check_tree(const std::filesystem::path& repository);

} // namespace conventions
