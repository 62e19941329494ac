// The tree's lock: flock on its folder.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "lib/files/locking.h"

namespace files {

// Opens the tree's folder and tries flock on it without blocking, every 10 ms, until the hold is
// had or the time is up. The descriptor carries the hold from constructor to destructor. Failures
// are thrown as WriteError.
TreeLock::TreeLock(const std::filesystem::path& root, bool exclusive, int wait_seconds)
    : fd_(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (fd_ < 0)
    throw WriteError("cannot lock " + utf8_of(root) + ": " + std::strerror(errno));
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(wait_seconds);
  while (::flock(fd_, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    const int error = errno;
    if (error == EINTR)
      continue;
    // Checked after a failed try, so even a wait of 0 seconds tries once.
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

// Closing the descriptor gives up the hold.
TreeLock::~TreeLock() { ::close(fd_); }

} // namespace files
