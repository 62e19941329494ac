// packtool import's writing: the plan of lib/po/import.cpp carried out in the
// tree under its lock, every table written in full before any is renamed.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lib/catalogue/finding.h"
#include "lib/files/files.h"
#include "lib/files/locking.h"
#include "lib/files/replacing.h"
#include "lib/po/po.h"
#include "lib/po/tree.h"

namespace po {
namespace {

namespace fs = std::filesystem;

// How long an import waits for another one into the same tree.
constexpr int kLockWaitSeconds = 60;

// A table by the repository's name for it, or as it is when outside.
std::string named(const fs::path& path, const fs::path& root) {
  const fs::path inside = path.lexically_relative(root);
  return files::utf8_of(inside.empty() || *inside.begin() == ".." ? path : inside);
}

std::string listed(const std::vector<std::string>& names) {
  std::string all;
  for (const std::string& n : names)
    all += (all.empty() ? "" : ", ") + catalogue::shown_file(n);
  return all;
}

// Each replacement renamed into place in turn. Should one fail, those before
// it are put back with the tables' old bytes; what cannot be put back is
// named, so that a half import is never reported as a plain failure.
void commit_all(std::vector<std::pair<std::string, std::unique_ptr<files::Replacement>>>& all,
                const Tree& tree) {
  std::vector<std::string> renamed;
  for (auto& [name, replacement] : all) {
    try {
      replacement->commit();
      renamed.push_back(name);
    } catch (const files::WriteError& failed) {
      if (renamed.empty())
        throw;
      std::vector<std::string> stuck;
      for (const std::string& back : renamed) {
        try {
          files::Replacement old(tree.root / files::path_of(back));
          old.write(tree.tables.at(back).bytes);
          old.commit();
        } catch (const files::WriteError&) {
          stuck.push_back(back);
        }
      }
      if (stuck.empty())
        throw files::WriteError(std::string(failed.what()) + "; " + listed(renamed) +
                                ", already renamed in, put back as it was: nothing was imported");
      throw files::WriteError(std::string(failed.what()) +
                              "; half imported: these tables hold the new texts and could not "
                              "be put back: " +
                              listed(stuck) + "; every other table is as it was");
    }
  }
}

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
  if (!plan.result.findings.empty())
    return std::move(plan.result);
  // what an import killed before its renames left is ours to remove, under
  // the lock, within the tree, and only what no live writer holds
  for (const auto& [table, unused] : tree.tables)
    for (const fs::path& left :
         files::remove_leftovers(tree.root / files::path_of(table), tree.root, dry_run))
      plan.result.removed.push_back(named(left, tree.root));
  if (dry_run) {
    for (const auto& [table, out] : plan.rewritten)
      files::expect_replaceable(tree.root / files::path_of(table));
    return std::move(plan.result);
  }
  // every table written in full before the first is renamed into place
  std::vector<std::pair<std::string, std::unique_ptr<files::Replacement>>> replacements;
  for (const auto& [table, out] : plan.rewritten) {
    replacements.emplace_back(table, std::make_unique<files::Replacement>(tree.root / table));
    replacements.back().second->write(out);
  }
  commit_all(replacements, tree);
  return std::move(plan.result);
}

} // namespace po
