// A source tree read and checked.
#include "lib/conventions/tree.h"

#include "lib/conventions/conventions.h"

namespace conventions {

std::vector<catalogue::Finding> check_sources(const std::filesystem::path&,
                                              const catalogue::Sources& sources) {
  std::vector<catalogue::Finding> findings = sources.problems;
  for (catalogue::Finding& f : check_all(sources.views()))
    findings.push_back(std::move(f));
  return findings;
}

Checked check_tree(const std::filesystem::path& repository) {
  Checked checked;
  checked.sources = catalogue::read_sources(repository);
  checked.findings = check_sources(repository, checked.sources);
  return checked;
}

} // namespace conventions
