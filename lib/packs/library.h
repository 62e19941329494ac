// A built pack opened by path as the host opens it: dlopen for the native
// library, LoadLibraryW for the DLL, each key resolved by its exact name. The
// pack's code runs in a child process, so a damaged pack cannot harm the tool.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace packs {

class Library {
public:
  // `path` in UTF-8. Reads every text at once. Throws catalogue::BadInput for a missing
  // or unreadable file, a file that is no library, a library of the other
  // platform, one without any of the catalogue's keys, and a pack that
  // crashes, hangs past `time_limit` or answers garbage while it is read.
  Library(const std::string& path, std::chrono::seconds time_limit);
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // The exports that could be keys, as the file lists them. Only the host's
  // keys among them are called; others (start-up code, C++ names, a key the
  // host does not have) never are.
  const std::vector<std::string>& exports() const { return exports_; }

  // What the host's entry `key` yields for a buffer larger than any text;
  // nothing when the library has no such entry, or `key` is not the host's.
  std::optional<std::u16string> text(const std::string& key) const;

private:
  std::vector<std::string> exports_;
  std::map<std::string, std::u16string> texts_;
};

} // namespace packs
