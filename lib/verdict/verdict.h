// The whole of what a tree is held to before the pack is built: the readers'
// problems, the conventions, the host's texts, the glossary and, where the
// platform has Hunspell, the spelling. packtool check, the import and the build gate all
// ask here, so each stops at the same findings.
#pragma once

#include <filesystem>
#include <span>
#include <vector>

#include "lib/catalogue/entry.h"
#include "lib/catalogue/finding.h"
#include "lib/conventions/conventions.h"
#include "lib/conventions/tree.h"
#include "lib/spell/spell.h"

namespace verdict {

// The rule files that the check reads from the tree, relative to it.
inline constexpr const char* kRuleFiles[] = {catalogue::kHostTextFile, conventions::kDepartureFile,
                                             conventions::kSharedTextFile,
                                             conventions::kExceptionFile, spell::kWordList};

// Whether this build checks the spelling: the Windows tool has no Hunspell.
bool spells();
// What a count line of a tool that does not spell says so with.
inline constexpr const char* kUnspelt = " (spelling not checked: this tool has no spell checker)";

// The tree of `repository` read and checked whole, its findings in table and
// line order; throws catalogue::BadInput
// when its tables cannot be read or, on Linux, no dictionary is installed.
conventions::Checked check_tree(const std::filesystem::path& repository);

// What the tree of `repository` is found to have with `sources` as its
// tables, as read or as an import would write them, in table and line order.
std::vector<catalogue::Finding> check_sources(const std::filesystem::path& repository,
                                              const catalogue::Sources& sources,
                                              const conventions::Rules& rules);

// The build gate: prints each finding of `repository` in the compiler's form
// on standard error and returns the exit status, 0 clean, 1 findings, 2 for a
// tree that cannot be read, with one line.
int gate(const char* repository);

} // namespace verdict
