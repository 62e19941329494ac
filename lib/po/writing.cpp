// packtool import's writing: the plan of lib/po/import.cpp carried out in the
// tree under its lock, every table written in full before any is renamed.
#include <memory>

#include "lib/catalogue/finding.h"
#include "lib/files/locking.h"
#include "lib/files/replacing.h"
#include "lib/po/po.h"
#include "lib/po/tree.h"

namespace po {
namespace {

namespace fs = std::filesystem;

// How long an import waits for another one into the same tree.
constexpr int kLockWaitSeconds = 60;

} // namespace

Imported import_catalogue(const fs::path& file, const std::string& shown,
                          const fs::path& repository, bool dry_run) {
  // a file name is outside text too
  const std::string name = catalogue::shown_file(shown);
  const std::string bytes = read_whole(file, name);
  // a dry run reads as an export does: never half of an import
  const files::TreeLock lock(repository, !dry_run, kLockWaitSeconds);
  const Tree tree(repository);
  Plan plan = plan_import(tree, bytes, name);
  if (dry_run || !plan.result.findings.empty())
    return std::move(plan.result);
  // what an import killed before its renames left is ours to remove, under the lock
  for (const auto& [name, table] : tree.tables)
    files::remove_leftovers(tree.root / name);
  // every table written in full before the first is renamed into place
  std::vector<std::unique_ptr<files::Replacement>> replacements;
  for (const auto& [name, out] : plan.rewritten) {
    replacements.push_back(std::make_unique<files::Replacement>(tree.root / name));
    replacements.back()->write(out);
  }
  for (auto& r : replacements)
    r->commit();
  return std::move(plan.result);
}

} // namespace po
