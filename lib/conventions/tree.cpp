// A source tree read and checked.
#include "lib/conventions/tree.h"

#include <set>
#include <tuple>

namespace conventions {

std::vector<catalogue::Finding>
check_sources(const std::filesystem::path&, const catalogue::Sources& sources, const Rules& rules) {
  std::vector<catalogue::Finding> findings = sources.problems;
  // where the key contract guesses the host key meant, the key's form needs no word more
  std::set<std::tuple<std::string, int, std::string>> guessed;
  for (const catalogue::Finding& f : sources.problems)
    if (f.rule == catalogue::Rule::MistypedKey)
      guessed.emplace(f.file, f.line, f.key);
  for (catalogue::Finding& f : check_all(sources.views(), rules))
    if (!is_key_form(f) || !guessed.count({f.file, f.line, f.key}))
      findings.push_back(std::move(f));
  return findings;
}

Checked check_tree(const std::filesystem::path& repository) {
  Checked checked{catalogue::read_sources(repository), Rules(repository), {}};
  checked.findings = check_sources(repository, checked.sources, checked.rules);
  return checked;
}

} // namespace conventions
