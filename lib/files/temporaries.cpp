// The names of replacements, and the leftovers of killed ones.
#include "lib/files/temporaries.h"

#include <algorithm>

#include "lib/files/files.h"

namespace files {

namespace fs = std::filesystem;

namespace temporaries {
namespace {

// The target's name, hidden, a mark that no person or other tool puts in a
// name, and the six X that mkstemp fills: `.menu_filter.def.backup` or an
// rsync temporary is never taken for ours.
constexpr std::string_view kMark = ".";
constexpr std::string_view kTail = ".packtool-new.XXXXXX";

} // namespace

std::string leaf(const fs::path& target) {
  std::string name(kMark);
  name.append(utf8_of(target.filename())).append(kTail);
  return name;
}

bool made_from(const std::string& leaf, const std::string& name) {
  const std::size_t fixed = leaf.size() - 6; // before the X
  // mkstemp fills the X with ASCII letters and digits only
  return name.size() == leaf.size() && name.compare(0, fixed, leaf, 0, fixed) == 0 &&
         std::all_of(name.begin() + static_cast<std::ptrdiff_t>(fixed), name.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
         });
}

std::optional<fs::path> link_end(fs::path path, std::string& why,
                                 const std::function<bool(const fs::path&)>& stop) {
  std::error_code failed;
  for (int hops = 0; !(stop && stop(path)) && fs::is_symlink(fs::symlink_status(path, failed));
       ++hops) {
    const fs::path to = fs::read_symlink(path, failed);
    if (failed || hops == 40) {
      why = failed ? failed.message() : "its symbolic links form a loop";
      return std::nullopt;
    }
    path = to.is_absolute() ? to : path.parent_path() / to;
  }
  return path;
}

// Whether `folder` lies within `root`, both as the file system resolves them.
bool within(const fs::path& folder, const fs::path& root) {
  std::error_code failed;
  const fs::path inside =
      fs::weakly_canonical(folder, failed).lexically_relative(fs::weakly_canonical(root, failed));
  return !failed && !inside.empty() && *inside.begin() != "..";
}

std::vector<fs::path> candidates_of(const fs::path& target, const fs::path& root) {
  std::string why;
  const std::optional<fs::path> end = temporaries::link_end(target, why);
  std::vector<fs::path> found;
  if (!end)
    return found;
  const std::string leaf = temporaries::leaf(*end);
  const fs::path folder = end->parent_path().empty() ? fs::path(".") : end->parent_path();
  // beside a linked table's file outside the tree, nothing is the tree's to remove
  if (!within(folder, root))
    return found;
  std::error_code failed;
  for (fs::directory_iterator it(folder, failed), stop; !failed && it != stop;
       it.increment(failed)) {
    // a link or a folder of that name is no file a replacement made
    std::error_code odd;
    if (temporaries::made_from(leaf, utf8_of(it->path().filename())) &&
        it->symlink_status(odd).type() == fs::file_type::regular)
      found.push_back(it->path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

} // namespace temporaries

std::vector<fs::path> leftovers_of(const fs::path& target, const fs::path& root) {
  std::vector<fs::path> found = temporaries::candidates_of(target, root);
  std::erase_if(found, temporaries::held);
  return found;
}

} // namespace files
