// The file system as the tools meet it on both platforms: paths in UTF-8 and
// a file read whole up to a limit; standard output's closed reader in
// output.h. Writing and locking, which only the Linux tool does, are in
// replacing.h and locking.h.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace files {

// A path from UTF-8, whatever the system's narrow encoding is, and back.
std::filesystem::path path_of(std::string_view utf8);
std::string utf8_of(const std::filesystem::path& path);
// The UTF-16 of a path given in UTF-8, as Windows' own calls take it.
std::wstring wide_of(std::string_view utf8);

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

// The temporary files that a replacement of `target` (replacing.h) left
// beside it when its process was killed before it could remove them, by
// their full paths, sorted: only the names a replacement makes, never
// another file, and none that a live replacement still holds. Looked for
// beside the file a link leads to, where they are made, and only when that
// lies within `root`: beside a file outside it, nothing is ours.
std::vector<std::filesystem::path> leftovers_of(const std::filesystem::path& target,
                                                const std::filesystem::path& root);

// A file that could not be written, or a lock not had, in one line.
struct WriteError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Thrown when what reads the output (a pipe's other end, `head`) has closed
// it: no fault of the tool's.
struct ReaderClosed : WriteError {
  using WriteError::WriteError;
};

} // namespace files
