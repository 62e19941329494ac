// How a replacement's temporary file is named and where links lead, shared
// by the writer and by the search for what a killed writer left; not for use
// outside lib/files.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace files::temporaries {

// The mkstemp template of a replacement of `target`, a file name beside it.
std::string leaf(const std::filesystem::path& target);

// Whether `name` is what mkstemp made of `leaf`.
bool made_from(const std::string& leaf, const std::string& name);

// Where the links from `path` lead, the last one perhaps to a file not made
// yet, or to the first link `stop` holds; nothing, and why, if they form a
// loop or one cannot be read.
std::optional<std::filesystem::path>
link_end(std::filesystem::path path, std::string& why,
         const std::function<bool(const std::filesystem::path&)>& stop = {});

// The files beside where `target`'s links lead that bear a replacement's
// name, sorted; none when that folder is outside `root`. Held or not.
std::vector<std::filesystem::path> candidates_of(const std::filesystem::path& target,
                                                 const std::filesystem::path& root);

// Whether a live writer holds the lock on the file at `path` (one system's
// step: locking_posix.cpp, locking_windows.cpp).
bool held(const std::filesystem::path& path);

} // namespace files::temporaries
