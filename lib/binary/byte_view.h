// A window on bytes from outside, shared by the readers of built packs, and
// the guards they share.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace binary {

// A read that does not lie wholly inside the window yields nothing rather
// than bytes past its end.
class ByteView {
public:
  ByteView() = default;
  ByteView(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

  std::size_t size() const { return size_; }
  std::string_view chars() const { return {reinterpret_cast<const char*>(data_), size_}; }

  // The `n` bytes from `at` on.
  std::optional<ByteView> part(std::uint64_t at, std::uint64_t n) const {
    if (at > size_ || n > size_ - at)
      return std::nullopt;
    return ByteView(data_ + at, static_cast<std::size_t>(n));
  }
  std::optional<ByteView> from(std::uint64_t at) const {
    return at > size_ ? std::nullopt : part(at, size_ - at);
  }
  template <typename T> std::optional<T> get(std::uint64_t at) const {
    const std::optional<ByteView> field = part(at, sizeof(T));
    if (!field)
      return std::nullopt;
    T value;
    std::memcpy(&value, field->data_, sizeof(T));
    return value;
  }
  // The zero-terminated string at `at`, when its zero lies inside too.
  std::optional<std::string_view> string(std::uint64_t at) const {
    const std::optional<ByteView> rest = from(at);
    if (!rest)
      return std::nullopt;
    const std::string_view s = rest->chars();
    const std::size_t end = s.find('\0');
    return end == s.npos ? std::nullopt : std::optional(s.substr(0, end));
  }

private:
  const unsigned char* data_ = nullptr;
  std::size_t size_ = 0;
};

// Thrown inside a reader: the file is damaged, and why, in one line.
struct Damaged {
  std::string why;
};

// Names that overlap can list far more than the file holds; a real file's
// never do. Every name a reader keeps is counted, with its zero.
class NameBudget {
public:
  explicit NameBudget(std::size_t file_size) : left_(file_size) {}
  void take(std::string_view name) {
    if (name.size() + 1 > left_)
      throw Damaged{"its names add up to more bytes than the file holds"};
    left_ -= name.size() + 1;
  }

private:
  std::size_t left_;
};

} // namespace binary
