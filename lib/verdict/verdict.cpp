// The whole check, the same on every platform but for the spelling.
#include "lib/verdict/verdict.h"

#include <cstdio>
#include <exception>

#include "lib/glossary/glossary.h"
#include "lib/verdict/spelling.h"

namespace verdict {

conventions::Checked check_tree(const std::filesystem::path& repository) {
  // The qualifier matters: a bare check_tree here would find this function and call itself without
  // end.
  conventions::Checked checked = conventions::check_tree(repository);
  const std::vector<catalogue::Entry> entries = checked.sources.views();
  // Adds nothing on a platform without Hunspell, where spelling() returns an empty list.
  for (catalogue::Finding& f : spelling(repository, entries))
    checked.findings.push_back(std::move(f));
  for (catalogue::Finding& f : glossary::check(repository, entries, checked.rules.host))
    checked.findings.push_back(std::move(f));
  // Sorting comes after both appends; otherwise the spelling and glossary findings would trail the
  // conventions' instead of standing in table order.
  catalogue::in_table_order(checked.findings, checked.sources);
  return checked;
}

// Runs the same checks as check_tree over tables the caller already holds, so a check added to one
// belongs in the other too.
std::vector<catalogue::Finding> check_sources(const std::filesystem::path& repository,
                                              const catalogue::Sources& sources,
                                              const conventions::Rules& rules) {
  std::vector<catalogue::Finding> findings = conventions::check_sources(repository, sources, rules);
  const std::vector<catalogue::Entry> entries = sources.views();
  for (catalogue::Finding& f : spelling(repository, entries))
    findings.push_back(std::move(f));
  for (catalogue::Finding& f : glossary::check(repository, entries, rules.host))
    findings.push_back(std::move(f));
  catalogue::in_table_order(findings, sources);
  return findings;
}

int gate(const char* repository) {
  try {
    // Nothing is printed until the whole check returns, so an exception partway leaves one "gate:"
    // line and status 2, without findings.
    const conventions::Checked checked = check_tree(repository);
    for (const catalogue::Finding& f : checked.findings)
      std::fprintf(stderr, "%s\n", catalogue::build_error_line(f).c_str());
    // The status tells whether there are findings, not how many: three print three lines and still
    // return 1.
    return checked.findings.empty() ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gate: %s\n", e.what());
    return 2;
  }
}

} // namespace verdict
