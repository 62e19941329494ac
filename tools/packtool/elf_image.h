// Just enough of an ELF64 reader to list the functions a shared library
// exports, from its dynamic symbol table.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Loads a whole file into memory and follows its section headers to the dynamic symbol table,
// where it picks out the exported functions. The constructor leaves its verdict in error_; callers
// ask valid() before relying on type(), while exported_functions() checks for itself and returns
// an empty list. Multi-byte fields go through read, which yields 0 for an offset outside the file.
class ElfImage {
public:
  static constexpr std::uint16_t kSharedObject = 3;

  explicit ElfImage(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), {});
    // A file that cannot be opened leaves bytes_ empty and fails here too. The minimum of 64 also
    // keeps size() - 24 further down from wrapping. The literal is split because E is a hex digit
    // and would join the escape.
    if (bytes_.size() < 64 || std::memcmp(bytes_.data(),
                                          "\x7f"
                                          "ELF",
                                          4) != 0)
      error_ = "not an ELF file";
    else if (bytes_[4] != 2 || bytes_[5] != 1)
      error_ = "not a 64-bit little-endian ELF file";
  }

  bool valid() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  std::uint16_t type() const { return u16(16); }

  // Defined functions of global or weak binding and default or protected visibility.
  std::vector<std::string> exported_functions() const {
    std::vector<std::string> names;
    if (!valid())
      return names;
    const std::uint64_t headers = u64(0x28);
    const std::uint16_t size = u16(0x3A), count = u16(0x3C);
    for (std::uint16_t s = 0; s < count; ++s) {
      const std::uint64_t at = headers + std::uint64_t{size} * s;
      if (u32(at + 4) != 11) // SHT_DYNSYM
        continue;
      const std::uint64_t strings = u64(headers + std::uint64_t{size} * u32(at + 40) + 24);
      const std::uint64_t from = u64(at + 24), to = from + u64(at + 32);
      // A remainder shorter than one 24-byte symbol is left out, and the second test stops at the
      // file's end even when the table claims to run further.
      for (std::uint64_t sym = from; sym + 24 <= to && sym <= bytes_.size() - 24; sym += 24) {
        const unsigned char info = bytes_[sym + 4], other = bytes_[sym + 5];
        const bool global = (info >> 4) == 1 || (info >> 4) == 2;
        const bool function = (info & 0xF) == 2;
        const bool visible = (other & 3) == 0 || (other & 3) == 3;
        if (global && function && visible && u16(sym + 6) != 0)
          names.push_back(string_at(strings + u32(sym)));
      }
    }
    return names;
  }

private:
  template <typename T> T read(std::uint64_t at) const {
    T v = 0;
    // Subtracting keeps a huge offset from wrapping: in 100 bytes, a 4-byte read at 98 finds 2
    // left and gives 0.
    if (at <= bytes_.size() && sizeof(T) <= bytes_.size() - at)
      std::memcpy(&v, &bytes_[at], sizeof(T));
    return v;
  }
  std::uint16_t u16(std::uint64_t at) const { return read<std::uint16_t>(at); }
  std::uint32_t u32(std::uint64_t at) const { return read<std::uint32_t>(at); }
  std::uint64_t u64(std::uint64_t at) const { return read<std::uint64_t>(at); }
  std::string string_at(std::uint64_t at) const {
    std::string s;
    for (std::uint64_t i = at; i < bytes_.size() && bytes_[i]; ++i)
      s += static_cast<char>(bytes_[i]);
    return s;
  }

  std::vector<unsigned char> bytes_;
  std::string error_;
};
