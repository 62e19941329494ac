// A source tree read and checked.
#include "lib/conventions/tree.h"

#include <set>
#include <tuple>

namespace conventions {

Checked check_tree(const std::filesystem::path& repository) {
  Checked checked{catalogue::read_sources(repository), Rules(repository), {}};
  checked.findings = checked.sources.problems;
  // where the key contract guesses the host key meant, the key's form needs no word more
  std::set<std::tuple<std::string, int, std::string>> guessed;
  for (const catalogue::Finding& f : checked.sources.problems)
    if (f.problem.find("did you mean") != std::string::npos)
      guessed.emplace(f.file, f.line, f.key);
  for (catalogue::Finding& f : check_all(checked.sources.views(), checked.rules))
    if (!is_key_form(f) || !guessed.count({f.file, f.line, f.key}))
      checked.findings.push_back(std::move(f));
  return checked;
}

} // namespace conventions
