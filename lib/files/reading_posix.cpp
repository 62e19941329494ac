// Reading on Linux: opened without blocking and checked again once open, in
// case a pipe took the file's place since it was looked at.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "lib/files/reading.h"

namespace files::reading {

// The path is checked by name first, then the open descriptor is checked, and every test from
// there on concerns the very file that is read. Once the open succeeds, each way out closes `fd`.
std::optional<std::string> read_regular(const std::filesystem::path& path,
                                        std::uintmax_t listed_limit, std::size_t most,
                                        Refusal& refusal) {
  if (!regular(path, refusal))
    return std::nullopt;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return refuse(refusal, Refusal::kFailed, std::strerror(errno));
  struct stat opened;
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    ::close(fd);
    return refuse(refusal, Refusal::kNotRegular, "it is not a regular file");
  }
  if (static_cast<std::uintmax_t>(opened.st_size) > listed_limit) {
    ::close(fd);
    return too_large(refusal, static_cast<std::uintmax_t>(opened.st_size), listed_limit);
  }
  std::string bytes;
  char chunk[1 << 16];
  // A short read just goes round again. With `most` at 100000 the first read asks for 65536 bytes
  // and, if it gets them, the next asks for at most 34464, so a file that grows meanwhile cannot
  // pass `most`.
  while (bytes.size() < most) {
    const ssize_t got = ::read(fd, chunk, std::min(sizeof chunk, most - bytes.size()));
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0) {
      // Saved first, because close may change errno.
      const int error = errno;
      ::close(fd);
      return refuse(refusal, Refusal::kFailed, std::strerror(error));
    }
    if (got == 0)
      break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return bytes;
}

} // namespace files::reading
