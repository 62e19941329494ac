/*
 * Finds the source tree around a folder, reads and checks its catalogue, and words each finding as
 * a line. The path from repository_of goes to check_sources, and both report unusable input as
 * BadInput.
 */
#include "tools/packtool/sources.h"

#include "tools/packtool/library.h"

namespace packtool {

namespace fs = std::filesystem;

fs::path repository_of(const std::string& folder) {
  const std::string shown = folder.empty() ? "the current folder" : folder;
  // UTF-8 whatever the system's narrow encoding is
  const fs::path start =
      folder.empty() ? fs::current_path() : fs::path(std::u8string(folder.begin(), folder.end()));
  // With an error_code is_directory returns false instead of throwing, so a path that cannot be
  // examined gets the same message as a missing one.
  std::error_code ignored;
  if (!fs::is_directory(start, ignored))
    throw BadInput("no such folder: " + shown);
  fs::path repository = conventions::find_repository(start);
  if (repository.empty())
    throw BadInput(shown +
                   " is not within the pack's sources: no catalogue/tables.def there or above");
  return repository;
}

Checked check_sources(const fs::path& repository) {
  Checked checked;
  try {
    checked.sources = conventions::read_sources(repository);
  } catch (const std::runtime_error& e) {
    throw BadInput(e.what());
  }
  // Copied, not moved, so that checked.sources keeps its own problems.
  checked.findings = checked.sources.problems;
  for (conventions::Finding& f : conventions::check(checked.sources.views()))
    checked.findings.push_back(std::move(f));
  return checked;
}

std::string finding_line(const conventions::Finding& f) {
  return f.file + ':' + std::to_string(f.line) + ": " + (f.key.empty() ? "" : f.key + ": ") +
         f.problem + '\n';
}

} // namespace packtool
