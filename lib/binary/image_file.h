// What the readers of built packs share: a file's format told by its first
// bytes, a library read whole from disk, refused by its size before a byte of
// it is kept, and a reader's result, the image or why the file is none.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace binary {

// Far above any pack (the DLL stays under 70 KiB), far below what reading would cost.
inline constexpr std::uintmax_t kMaxImageFileSize = std::uintmax_t{64} << 20;

enum class Format { Other, Elf, Pe };

// What the file that starts with `head` is, by its magic alone: ELF's four
// bytes, or the MZ of a Windows program or DLL.
Format format_of(std::string_view head);

// A reader's result: the value, or the reason there is none, in one line.
template <typename T> class Read {
public:
  Read(T value) : value_(std::move(value)) {}
  static Read refused(std::string why) { return Read(std::move(why), 0); }

  explicit operator bool() const { return value_.has_value(); }
  const T& operator*() const { return *value_; }
  T& operator*() { return *value_; }
  const T* operator->() const { return &*value_; }
  // Empty when there is a value.
  const std::string& why() const { return why_; }

private:
  Read(std::string why, int) : why_(std::move(why)) {}
  std::optional<T> value_;
  std::string why_;
};

// The whole of `path`, or why it cannot be a pack.
Read<std::vector<unsigned char>> read_image_file(const std::filesystem::path& path);

} // namespace binary
