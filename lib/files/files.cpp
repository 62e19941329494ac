// Reading and replacing files, checked at every step.
#include "lib/files/files.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace files {

namespace fs = std::filesystem;

// Reads regular files whole or by their head, replaces files by way of a temporary one beside
// them, and holds a lock on a tree's folder. On POSIX a read passes through regular, open_regular
// and read_up_to, which fill the caller's Refusal when they fail; on Windows a stream reads after
// the same first look. Refused reads are returned, while failed writes and locks are thrown as
// WriteError. A Replacement is constructed, written and then committed, in that order; destroyed
// before the commit, it removes its temporary file.
fs::path path_of(std::string_view utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

// The generic form has forward slashes on Windows too, so messages show a path alike on both
// platforms.
std::string utf8_of(const fs::path& path) {
  const std::u8string s = path.generic_u8string();
  return std::string(s.begin(), s.end());
}

std::string kind_of(fs::file_type type) {
  switch (type) {
  case fs::file_type::directory:
    return "a directory";
  case fs::file_type::character:
    return "a character device";
  case fs::file_type::block:
    return "a block device";
  case fs::file_type::fifo:
    return "a named pipe";
  case fs::file_type::socket:
    return "a socket";
  default:
    return "a special file";
  }
}

namespace {

// The result is always empty, so a caller can record the reason and return in one statement; those
// that return a bool or an int drop it with the comma operator.
std::optional<std::string> refuse(Refusal& refusal, Refusal::Kind kind, std::string why) {
  refusal.kind = kind;
  refusal.why = std::move(why);
  return std::nullopt;
}

} // namespace

namespace {

// Refuses, before anything is opened, what is not a regular file.
bool regular(const fs::path& path, Refusal& refusal) {
  std::error_code failed;
  // Follows symbolic links, so a link to a regular file passes.
  const fs::file_status status = fs::status(path, failed);
  // Tested before `failed`, which the library may set for a missing file as well: the other order
  // would give kFailed instead of kMissing.
  if (status.type() == fs::file_type::not_found)
    return refuse(refusal, Refusal::kMissing, "no such file"), false;
  if (failed == std::errc::too_many_symbolic_link_levels)
    return refuse(refusal, Refusal::kFailed, "its symbolic links form a loop"), false;
  if (failed)
    return refuse(refusal, Refusal::kFailed, failed.message()), false;
  if (status.type() != fs::file_type::regular)
    return refuse(refusal, Refusal::kNotRegular,
                  "it is " + kind_of(status.type()) + ", not a file"),
           false;
  return true;
}

#if !defined(_WIN32)
// Opened for reading, not blocking, in case a pipe took the file's place
// since the look above; -1 once refused.
int open_regular(const fs::path& path, Refusal& refusal, struct stat& opened) {
  if (!regular(path, refusal))
    return -1;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return refuse(refusal, Refusal::kFailed, std::strerror(errno)), -1;
  // Asks the open descriptor, not the path, so the answer holds for the very file that will be
  // read, even if the path was given to another since regular looked. The caller also takes the
  // size from `opened`.
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    ::close(fd);
    return refuse(refusal, Refusal::kNotRegular, "it is not a regular file"), -1;
  }
  return fd;
}

// Up to `most` bytes of `fd`, which is closed after; nothing, and why, on a
// read error.
std::optional<std::string> read_up_to(int fd, std::size_t most, Refusal& refusal) {
  std::string bytes;
  char chunk[1 << 16];
  while (bytes.size() < most) {
    // A read may return less than asked, so the loop goes on until `most` or the end of the file.
    // With `most` 100000 the first call asks for 65536 bytes and, if it gets them, the second for
    // 34464.
    const ssize_t got = ::read(fd, chunk, std::min(sizeof chunk, most - bytes.size()));
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0) {
      // Kept before close, which may change errno.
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
#endif

} // namespace

std::string not_read(const std::string& shown, const Refusal& refusal) {
  return "cannot read " + shown + ": " + refusal.why;
}

std::optional<std::string> read_head(const fs::path& path, std::size_t count, Refusal& refusal) {
#if defined(_WIN32)
  std::string bytes(count, '\0');
  if (!regular(path, refusal))
    return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return refuse(refusal, Refusal::kFailed, "it cannot be opened");
  // A file shorter than `count` sets the stream's end and fail bits but not bad, so only bad
  // counts as an error and gcount gives the true length: 5 bytes for a `count` of 16 leave a
  // string of 5.
  in.read(bytes.data(), static_cast<std::streamsize>(count));
  if (in.bad())
    return refuse(refusal, Refusal::kFailed, "it cannot be read");
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
#else
  struct stat opened;
  const int fd = open_regular(path, refusal, opened);
  if (fd < 0)
    return std::nullopt;
  return read_up_to(fd, count, refusal);
#endif
}

std::optional<std::string> read_file(const fs::path& path, std::uintmax_t limit, Refusal& refusal) {
#if defined(_WIN32)
  if (!regular(path, refusal))
    return std::nullopt;
  std::error_code failed;
  const std::uintmax_t size = fs::file_size(path, failed);
  if (failed)
    return refuse(refusal, Refusal::kFailed, failed.message());
  if (size > limit) {
    refusal.size = size;
    return refuse(refusal, Refusal::kTooLarge,
                  "it is larger than " + std::to_string(limit) + " bytes");
  }
  std::ifstream in(path, std::ios::binary);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  // Fails unless all `size` bytes arrive, so a file that shrank after it was measured is refused;
  // a stream that did not open fails here too.
  if (!in.read(bytes.data(), static_cast<std::streamsize>(size)))
    return refuse(refusal, Refusal::kFailed, "it cannot be read in full");
  return bytes;
#else
  struct stat opened;
  const int fd = open_regular(path, refusal, opened);
  if (fd < 0)
    return std::nullopt;
  // The size known at opening refuses a large file before any of it is read.
  if (static_cast<std::uintmax_t>(opened.st_size) > limit) {
    ::close(fd);
    refusal.size = static_cast<std::uintmax_t>(opened.st_size);
    return refuse(refusal, Refusal::kTooLarge,
                  "it is larger than " + std::to_string(limit) + " bytes");
  }
  // a file that grows while it is read (or a /proc file, which lists no size)
  // is held to the limit too: one byte past it is enough to refuse it
  std::optional<std::string> read = read_up_to(fd, static_cast<std::size_t>(limit) + 1, refusal);
  // With a limit of 10 up to 11 bytes are read, and an 11th refuses the file. The size recorded is
  // then 11, what was read, not the file's full length.
  if (read && read->size() > limit) {
    refusal.size = read->size();
    return refuse(refusal, Refusal::kTooLarge,
                  "it is larger than " + std::to_string(limit) + " bytes");
  }
  return read;
#endif
}

#if !defined(_WIN32)

bool write_all(int fd, std::string_view bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    // A write of 0 bytes counts as a failure, or the loop might never end.
    if (n <= 0)
      return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

Replacement::Replacement(const fs::path& target) : target_(target) {
  // hidden beside the target, so the rename stays within one file system
  std::string leaf = ".";
  // For a target named table.txt the pattern is .table.txt.XXXXXX.
  leaf.append(utf8_of(target.filename())).append(".XXXXXX");
  std::string name = utf8_of(target.parent_path() / path_of(leaf));
  // Fills in the X's within `name` and creates the file, so the name is taken from here on; write
  // opens it again by that name.
  const int fd = mkstemp(name.data());
  if (fd < 0)
    throw WriteError("cannot write beside " + utf8_of(target) + ": " + std::strerror(errno));
  ::close(fd);
  temp_ = name;
  struct stat old;
  mode_t mode = 0;
  if (::stat(target.c_str(), &old) == 0) {
    // mkstemp makes a file only its owner can use, so the permissions of the file to be replaced
    // are carried over.
    mode = old.st_mode & 07777;
  } else {
    // The mask can be read only by setting one, so it is put back at once. A mask of 027 turns
    // 0644 into 0640.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0644 & ~mask;
  }
  if (::chmod(temp_.c_str(), mode) != 0)
    throw WriteError("cannot write beside " + utf8_of(target) + ": " + std::strerror(errno));
}

// An empty temp_ means the commit has renamed the file and nothing is left to remove.
Replacement::~Replacement() {
  if (!temp_.empty())
    ::unlink(temp_.c_str());
}

// Truncates on opening, so a second call replaces the first one's bytes instead of adding to them.
void Replacement::write(std::string_view bytes) {
  const int fd = ::open(temp_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  bool ok = fd >= 0;
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    ok = n > 0;
    done += ok ? static_cast<std::size_t>(n) : 0;
  }
  // Puts the bytes on disk before commit renames the file, lest a crash leave the target's name on
  // incomplete contents.
  ok = ok && ::fsync(fd) == 0;
  const int error = errno;
  if (fd >= 0)
    ok = ::close(fd) == 0 && ok;
  if (!ok)
    throw WriteError("cannot write " + utf8_of(target_) + ": " +
                     std::strerror(error ? error : EIO));
}

// The rename swaps the files in one step: whoever opens the target gets the old contents or the
// new, never a part.
void Replacement::commit() {
  if (::rename(temp_.c_str(), target_.c_str()) != 0)
    throw WriteError("cannot replace " + utf8_of(target_) + ": " + std::strerror(errno));
  // Only after success; when the rename fails, the name stays for the destructor to remove.
  temp_.clear();
}

void write_output(const fs::path& path, std::string_view bytes, const std::string& shown) {
  // where the links lead, the last one perhaps to a file not made yet
  fs::path target = path;
  std::error_code failed;
  // Links are followed by hand because a rename onto a link would replace the link, not the file
  // it leads to. Up to 40 are followed; one more is taken for a loop.
  for (int hops = 0; fs::is_symlink(fs::symlink_status(target, failed)); ++hops) {
    const fs::path to = fs::read_symlink(target, failed);
    if (failed || hops == 40)
      throw WriteError("cannot write " + shown + ": " +
                       (failed ? failed.message() : "its symbolic links form a loop"));
    // A relative link counts from its own folder: /a/x leading to ../b/y gives /a/../b/y.
    target = to.is_absolute() ? to : target.parent_path() / to;
  }
  const fs::file_status status = fs::status(target, failed);
  if (status.type() == fs::file_type::not_found || status.type() == fs::file_type::regular) {
    Replacement out(target);
    out.write(bytes);
    out.commit();
    return;
  }
  if (failed)
    throw WriteError("cannot write " + shown + ": " + failed.message());
  if (status.type() == fs::file_type::directory)
    throw WriteError("cannot write " + shown + ": it is a directory");
  // a device or a pipe takes the bytes as they come
  const int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  // Written in place, since a rename would put a regular file where the device or pipe was.
  bool ok = fd >= 0 && write_all(fd, bytes);
  const int error = errno;
  if (fd >= 0)
    ok = ::close(fd) == 0 && ok;
  if (!ok)
    throw WriteError("cannot write " + shown + ": " + std::strerror(error ? error : EIO));
}

// flock has no time limit of its own, so the lock is tried without blocking every 10 ms until the
// time is up; a wait of 0 seconds still gets one try.
TreeLock::TreeLock(const fs::path& root, bool exclusive, int wait_seconds)
    : fd_(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (fd_ < 0)
    throw WriteError("cannot lock " + utf8_of(root) + ": " + std::strerror(errno));
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(wait_seconds);
  while (::flock(fd_, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    const int error = errno;
    if (error == EINTR)
      continue;
    // An error other than a lock held elsewhere ends the wait at once. The descriptor is closed by
    // hand, as no destructor runs when a constructor throws.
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

#endif

} // namespace files
