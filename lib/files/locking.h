// A hold on a source tree, for imports and the readers they must not cut.
// Built on Linux only.
#pragma once

#include <filesystem>

#include "lib/files/files.h"

namespace files {

// A hold on a source tree that one process at a time has exclusively (an
// import, from its first read to its last rename) and any number share (the
// readers that must not see half an import): flock on the tree's folder,
// which leaves no file behind and ends with the process. Waits up to
// `wait_seconds` for another's hold, then throws WriteError.
class TreeLock {
public:
  TreeLock(const std::filesystem::path& root, bool exclusive, int wait_seconds);
  ~TreeLock();
  TreeLock(const TreeLock&) = delete;
  TreeLock& operator=(const TreeLock&) = delete;

private:
  int fd_;
};

} // namespace files
