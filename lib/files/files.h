// The file system as the tools meet it: paths in UTF-8, a file read whole up
// to a limit, and a file replaced atomically.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace files {

// A path from UTF-8, whatever the system's narrow encoding is, and back.
std::filesystem::path path_of(std::string_view utf8);
std::string utf8_of(const std::filesystem::path& path);

// What a file that is not a regular one is, in words: "a directory", "a named pipe".
std::string kind_of(std::filesystem::file_type type);

// Why a file could not be read whole.
struct Refusal {
  enum Kind { kMissing, kNotRegular, kTooLarge, kFailed } kind = kFailed;
  std::string why;         // in words that follow "cannot read FILE: "
  std::uintmax_t size = 0; // of a file too large
};

// The whole of the regular file at `path` if it holds at most `limit` bytes.
// Anything else (a directory, a pipe or a device, which might never end) is
// refused before a byte of it is read.
std::optional<std::string> read_file(const std::filesystem::path& path, std::uintmax_t limit,
                                     Refusal& refusal);

// The first `count` bytes of the regular file at `path` (fewer if it is
// shorter), refused as read_file refuses: a pipe is never opened.
std::optional<std::string> read_head(const std::filesystem::path& path, std::size_t count,
                                     Refusal& refusal);

// "cannot read SHOWN: WHY", the one wording of a refused read.
std::string not_read(const std::string& shown, const Refusal& refusal);

#if !defined(_WIN32)
// All of `bytes` written to `fd`; false on any error, with errno set.
bool write_all(int fd, std::string_view bytes);

struct WriteError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A file of our own beside `target`, renamed over it by commit() once it is
// written and synced, so a reader sees the old file or the new one, never half
// of either. The new file keeps the old one's permissions (a new one gets
// 0644 less the umask). Unless committed, it is removed. Throws WriteError.
class Replacement {
public:
  explicit Replacement(const std::filesystem::path& target);
  ~Replacement();
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  const std::string& path() const { return temp_; }
  void write(std::string_view bytes);
  void commit();

private:
  std::filesystem::path target_;
  std::string temp_;
};

// `bytes` written to `path` as a Unix tool writes its output: into a device
// or a named pipe as it is, through a symbolic link to where it points, and
// a regular file (or a new one) replaced whole by a Replacement, so that a
// failed write leaves no cut file. Throws WriteError naming `shown`.
void write_output(const std::filesystem::path& path, std::string_view bytes,
                  const std::string& shown);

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
#endif

} // namespace files
