// The pack's sources as the subcommands that read them find and check them,
// so that each reports the tree in the same words as packtool check.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/conventions/catalogue_sources.h"
#include "tools/conventions/conventions.h"

namespace packtool {

// The pack's source folder holding `folder` (UTF-8; the current folder when
// empty). Throws BadInput when it is no folder or lies in no source tree.
std::filesystem::path repository_of(const std::string& folder);

struct Checked {
  conventions::Sources sources;
  // what packtool check reports for the tree: the readers' problems, then
  // the conventions' findings
  std::vector<conventions::Finding> findings;
};

// Reads the catalogue of `repository` and checks it; throws BadInput when
// catalogue/tables.def cannot be read.
Checked check_sources(const std::filesystem::path& repository);

// "FILE:LINE: KEY: problem" and a line end.
std::string finding_line(const conventions::Finding& f);

} // namespace packtool
