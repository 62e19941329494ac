// Paths in UTF-8 on both platforms.
#include "lib/files/files.h"

namespace files {

namespace fs = std::filesystem;

// Converts paths to and from UTF-8 by way of char8_t strings, which std::filesystem takes as UTF-8
// whatever the narrow encoding, and puts file types into words.
fs::path path_of(std::string_view utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8_of(const fs::path& path) {
  const std::u8string s = path.generic_u8string();
  return std::string(s.begin(), s.end());
}

std::wstring wide_of(std::string_view utf8) { return path_of(utf8).wstring(); }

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
  // Also takes in types such as not_found and regular, so callers rule those out first.
  default:
    return "a special file";
  }
}

} // namespace files
