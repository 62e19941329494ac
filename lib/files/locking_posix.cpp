// The tree's lock: flock on its folder.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "lib/files/locking.h"
#include "lib/files/temporaries.h"

namespace files {

// Takes a shared or exclusive flock on the root folder for the object's lifetime, retrying about
// every 10 ms until the wait runs out, while held() tests one file's lock without waiting or
// keeping it.
TreeLock::TreeLock(const std::filesystem::path& root, bool exclusive, int wait_seconds)
    : fd_(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (fd_ < 0)
    throw WriteError("cannot lock " + utf8_of(root) + ": " + std::strerror(errno));
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(wait_seconds);
  while (::flock(fd_, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    const int error = errno;
    if (error == EINTR)
      continue;
    // With wait_seconds at 0 the first refusal throws. A throwing constructor runs no destructor,
    // so the descriptor is closed here.
    if (error != EWOULDBLOCK || std::chrono::steady_clock::now() >= until) {
      ::close(fd_);
      throw WriteError(error == EWOULDBLOCK
                           ? "another packtool import into " + utf8_of(root) + " has run for " +
                                 std::to_string(wait_seconds) +
                                 " seconds; try again once it has ended"
                           : "cannot lock " + utf8_of(root) + ": " + std::strerror(error));
    }
    ::usleep(10000);
  }
}

TreeLock::~TreeLock() { ::close(fd_); }

bool temporaries::held(const std::filesystem::path& path) {
  // O_NONBLOCK keeps a named pipe from stalling the open; a symbolic link fails it and counts as
  // not held.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return false;
  // A shared request conflicts only with an exclusive lock, as a Replacement takes; if granted,
  // the close drops it.
  const bool taken = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return taken;
}

} // namespace files
