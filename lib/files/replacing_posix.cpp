// Writing on Linux: one write loop, files replaced by rename, output written
// where a Unix tool would.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <vector>

#include "lib/files/replacing.h"
#include "lib/files/temporaries.h"

namespace files {

namespace fs = std::filesystem;

namespace {

// The descriptor of this process that `path` names, as /dev/stdout or
// /proc/self/fd/1 do; such a link would lead to a file or a pipe:[N] that is
// no path at all.
std::optional<int> descriptor_named(const fs::path& path) {
  std::error_code failed;
  // Worked on as text alone: "/dev/../dev/stdout" becomes "/dev/stdout", but no link is followed,
  // since following it would lose the descriptor's name.
  const std::string at = fs::absolute(path, failed).lexically_normal().string();
  if (failed)
    return std::nullopt;
  for (const auto& [name, fd] :
       {std::pair{"/dev/stdin", 0}, {"/dev/stdout", 1}, {"/dev/stderr", 2}})
    if (at == name)
      return fd;
  const std::string self = "/proc/" + std::to_string(::getpid()) + "/fd/";
  for (const std::string folder :
       {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/", self.c_str()}) {
    if (!at.starts_with(folder) || at.size() == folder.size())
      continue;
    int fd = -1;
    const char* end = at.data() + at.size();
    // The number must run to the end of the path: "/dev/fd/3" gives 3, while "/dev/fd/3x" stops at
    // the x and names no descriptor.
    const auto [stop, error] = std::from_chars(at.data() + folder.size(), end, fd);
    if (error == std::errc() && stop == end)
      return fd;
  }
  return std::nullopt;
}

// Whether `path` names an open descriptor rather than a file: any process's
// /proc/PID/fd/N or /proc/PID/task/TID/fd/N, or a link whose target is no
// path at all (pipe:[N], socket:[N], anon_inode:...). Such a name is written
// into, never replaced: replacing it would swap the file another process
// appends to for a new one.
bool names_a_descriptor(const fs::path& path) {
  std::error_code failed;
  const fs::path at = fs::absolute(path, failed).lexically_normal();
  if (failed)
    return false;
  const auto number = [](const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == s.npos;
  };
  const auto process = [&](const std::string& s) {
    return number(s) || s == "self" || s == "thread-self";
  };
  std::vector<std::string> parts;
  for (const fs::path& part : at)
    parts.push_back(part.string());
  // "/", "proc", PID, "fd", N; or "/", "proc", PID, "task", TID, "fd", N
  if (parts.size() >= 5 && parts[1] == "proc" && process(parts[2]) && number(parts.back()) &&
      ((parts.size() == 5 && parts[3] == "fd") ||
       (parts.size() == 7 && parts[3] == "task" && number(parts[4]) && parts[5] == "fd")))
    return true;
  if (!fs::is_symlink(fs::symlink_status(path, failed)))
    return false;
  const std::string to = fs::read_symlink(path, failed).string();
  return !failed &&
         (to.starts_with("pipe:[") || to.starts_with("socket:[") || to.starts_with("anon_inode:"));
}

// An `error` of 0 is reported as EIO, as strerror(0) would describe a success. EPIPE gets its own
// exception so that callers can tell a reader that left from a failed write.
[[noreturn]] void fail(const std::string& shown, int error) {
  const std::string line = "cannot write " + shown + ": " + std::strerror(error ? error : EIO);
  if (error == EPIPE)
    throw ReaderClosed(line);
  throw WriteError(line);
}

// All of `bytes` into what `target` opens as it is, a device, a pipe or
// another's descriptor, with `flags` besides O_WRONLY.
void write_into(const fs::path& target, int flags, std::string_view bytes,
                const std::string& shown);

} // namespace

// The kernel may take fewer bytes than offered: if it takes 4 of 10, `done` is 4 and the next turn
// offers the other 6. Empty `bytes` succeed without touching `fd`.
bool write_all(int fd, std::string_view bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

Replacement::Replacement(const fs::path& target) {
  std::string why;
  const std::optional<fs::path> end = temporaries::link_end(target, why);
  if (!end)
    throw WriteError("cannot write " + utf8_of(target) + ": " + why);
  target_ = *end;
  // hidden beside the target, so the rename stays within one file system
  const std::string leaf = utf8_of(target_.parent_path() / path_of(temporaries::leaf(target_)));
  for (;;) {
    std::string name = leaf;
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0)
      throw WriteError("cannot write beside " + utf8_of(target_) + ": " + std::strerror(errno));
    // Locked until the rename. A cleanup that took the file in the moment
    // before the lock removed it: then the file is no longer at its name,
    // and another is made.
    struct stat mine, named;
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
    if (::fstat(fd_, &mine) == 0 && mine.st_nlink > 0 && ::lstat(name.c_str(), &named) == 0 &&
        named.st_ino == mine.st_ino && named.st_dev == mine.st_dev) {
      temp_ = name;
      break;
    }
    ::close(fd_);
  }
  struct stat old;
  mode_t mode = 0;
  if (::stat(target_.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0644 & ~mask;
  }
  if (::fchmod(fd_, mode) != 0)
    throw WriteError("cannot write beside " + utf8_of(target_) + ": " + std::strerror(errno));
}

void expect_replaceable(const fs::path& target) {
  std::string why;
  const std::optional<fs::path> end = temporaries::link_end(target, why);
  if (!end)
    throw WriteError("cannot write " + utf8_of(target) + ": " + why);
  const fs::path folder = end->parent_path().empty() ? fs::path(".") : end->parent_path();
  // as the rename needs it: a new name in the folder, for this process's own user
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
    throw WriteError("cannot write beside " + utf8_of(*end) + ": " + std::strerror(errno));
}

Replacement::~Replacement() {
  if (fd_ >= 0)
    ::close(fd_);
  if (!temp_.empty())
    ::unlink(temp_.c_str());
}

// Each call replaces what an earlier one wrote, by cutting the file to nothing and going back to
// its start. errno is cleared first because a closed `fd_`, as after commit(), sets none, and the
// error then reads as EIO.
void Replacement::write(std::string_view bytes) {
  errno = 0;
  const bool ok = fd_ >= 0 && ::ftruncate(fd_, 0) == 0 && ::lseek(fd_, 0, SEEK_SET) == 0 &&
                  write_all(fd_, bytes) && ::fsync(fd_) == 0;
  if (!ok)
    throw WriteError("cannot write " + utf8_of(target_) + ": " +
                     std::strerror(errno ? errno : EIO));
}

void Replacement::commit() {
  // renamed while still locked, then closed, which lets the lock go
  if (::rename(temp_.c_str(), target_.c_str()) != 0)
    throw WriteError("cannot replace " + utf8_of(target_) + ": " + std::strerror(errno));
  temp_.clear();
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0)
    throw WriteError("cannot write " + utf8_of(target_) + ": " + std::strerror(errno));
}

std::vector<fs::path> remove_leftovers(const fs::path& target, const fs::path& root, bool dry_run) {
  std::vector<fs::path> removed;
  for (const fs::path& left : temporaries::candidates_of(target, root)) {
    const int fd = ::open(left.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
      continue; // gone meanwhile
    // a live writer holds its file's lock; a killed one's went with it
    struct stat locked, named;
    const bool ours = ::flock(fd, (dry_run ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0 &&
                      ::fstat(fd, &locked) == 0 && ::lstat(left.c_str(), &named) == 0 &&
                      named.st_ino == locked.st_ino && named.st_dev == locked.st_dev;
    const int error = ours && !dry_run && ::unlink(left.c_str()) != 0 ? errno : 0;
    ::close(fd);
    if (error && error != ENOENT)
      throw WriteError("cannot remove " + utf8_of(left) + ": " + std::strerror(error));
    if (ours)
      removed.push_back(left);
  }
  return removed;
}

namespace {

void write_into(const fs::path& target, int flags, std::string_view bytes,
                const std::string& shown) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | flags);
  bool ok = fd >= 0 && write_all(fd, bytes);
  const int error = errno;
  if (fd >= 0)
    ok = ::close(fd) == 0 && ok;
  if (!ok)
    fail(shown, error);
}

} // namespace

void write_output(const fs::path& path, std::string_view bytes, const std::string& shown) {
  std::string why;
  const std::optional<fs::path> end = temporaries::link_end(path, why, [](const fs::path& p) {
    return descriptor_named(p).has_value() || names_a_descriptor(p);
  });
  if (!end)
    throw WriteError("cannot write " + shown + ": " + why);
  const fs::path& target = *end;
  if (const std::optional<int> fd = descriptor_named(target)) {
    // as it is, wherever it leads: a log opened to append, a pipe, a terminal
    if (!write_all(*fd, bytes))
      fail(shown, errno);
    return;
  }
  if (names_a_descriptor(target)) {
    // another's descriptor, opened anew where it leads and appended to, as
    // its own `>> log` would be
    return write_into(target, O_APPEND, bytes, shown);
  }
  std::error_code failed;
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
  write_into(target, 0, bytes, shown);
}

} // namespace files
