// A source tree read and checked.
#include "lib/conventions/tree.h"

namespace conventions {

Checked check_tree(const std::filesystem::path& repository) {
  Checked checked{catalogue::read_sources(repository), Rules(repository), {}};
  checked.findings = checked.sources.problems;
  for (catalogue::Finding& f : check_all(checked.sources.views(), checked.rules))
    checked.findings.push_back(std::move(f));
  return checked;
}

} // namespace conventions
