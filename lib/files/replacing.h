// Writing files as the Linux tool does: every byte or an error, a file
// replaced whole, output written where a Unix tool would write it, and the
// leftovers of a replacement that a kill cut short. Built on Linux only.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "lib/files/files.h"

namespace files {

// All of `bytes` written to `fd`; false on any error, with errno set.
bool write_all(int fd, std::string_view bytes);

// A file of our own beside `target`, renamed over it by commit() once it is
// written and synced, so a reader sees the old file or the new one, never half
// of either. A target that is a symbolic link stays one: the file it leads to
// is replaced. The new file keeps the old one's permissions (a new one gets
// 0644 less the umask). It is locked (flock) from its creation to its
// rename, so that no cleanup takes it for a killed writer's. Unless
// committed, it is removed. Throws WriteError.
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
  std::filesystem::path target_; // where the links lead
  std::string temp_;
  int fd_ = -1;
};

// Throws the WriteError that a Replacement of `target` would, where the
// folder its links lead to cannot be written (read-only, or not ours): what
// a dry run says instead of writing.
void expect_replaceable(const std::filesystem::path& target);

// The leftovers of `target` within `root` (files.h) removed, each only while
// this process holds its lock, so that a live replacement's file is never
// taken; the paths removed, sorted. With `dry_run`, the paths it would
// remove, and none removed. Throws WriteError.
std::vector<std::filesystem::path> remove_leftovers(const std::filesystem::path& target,
                                                    const std::filesystem::path& root,
                                                    bool dry_run = false);

// `bytes` written to `path` as a Unix tool writes its output: into a
// descriptor of this process as it is (/dev/stdout, /dev/fd/N,
// /proc/self/fd/N, so that `>> log` appends), into a device or a named pipe
// as it is, through a symbolic link to where it points, and a regular file
// (or a new one) replaced whole by a Replacement, so that a failed write
// leaves no cut file. Throws WriteError naming `shown`, ReaderClosed when the
// reader has gone.
void write_output(const std::filesystem::path& path, std::string_view bytes,
                  const std::string& shown);

} // namespace files
