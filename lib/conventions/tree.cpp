// A source tree read and checked.
#include "lib/conventions/tree.h"

#include "lib/conventions/conventions.h"

namespace conventions {

Checked check_tree(const std::filesystem::path& repository) {
  Checked checked;
  checked.sources = catalogue::read_sources(repository);
  checked.findings = checked.sources.problems;
  for (catalogue::Finding& f : check_all(checked.sources.views()))
    checked.findings.push_back(std::move(f));
  return checked;
}

} // namespace conventions
