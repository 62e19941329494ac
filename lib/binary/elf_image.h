// Just enough of an ELF64 reader to list the functions a shared library
// exports, from its dynamic symbol table; libelf reads the file. Linux only:
// the Windows tool tells a Linux library by its first bytes alone.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/binary/image_file.h"

namespace binary {

class ElfImage {
public:
  static constexpr std::uint16_t kSharedObject = 3;

  std::uint16_t type() const { return type_; }
  // Defined functions of global or weak binding and default or protected visibility.
  const std::vector<std::string>& exported_functions() const { return functions_; }

private:
  friend class ElfReader;
  ElfImage() = default;

  std::uint16_t type_ = 0;
  std::vector<std::string> functions_;
};

// The ELF file at `path`, or in `bytes`, or why it is none.
Read<ElfImage> read_elf(const std::filesystem::path& path);
Read<ElfImage> read_elf(std::vector<unsigned char> bytes);

} // namespace binary
