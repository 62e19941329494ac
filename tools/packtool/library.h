// A built pack opened by path as the host opens it: dlopen for the native
// library, LoadLibraryW for the DLL, each key resolved by its exact name.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace packtool {

// Input the tool cannot work on, in one line for the translator.
struct BadInput : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Library {
public:
  // `path` in UTF-8. Throws BadInput for a missing file, a file that is no
  // library, a library of the other platform, or one without any of the
  // catalogue's keys.
  explicit Library(const std::string& path);
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // The exports that could be keys, as the file lists them; others (start-up
  // code, C++ names) are never called.
  const std::vector<std::string>& exports() const { return exports_; }

  // What the entry `key` yields for a buffer larger than any text; nothing
  // when the library has no such entry.
  std::optional<std::u16string> text(const std::string& key) const;

private:
  void* handle_ = nullptr;
  std::vector<std::string> exports_;
};

} // namespace packtool
