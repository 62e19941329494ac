// Just enough of an ELF64 reader to list the functions a shared library
// exports, from its dynamic symbol table; libelf reads the file. Linux only:
// the Windows tool tells a Linux library by its first bytes alone.
#pragma once

#if !defined(_WIN32)

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class ElfImage {
public:
  static constexpr std::uint16_t kSharedObject = 3;

  explicit ElfImage(const std::filesystem::path& path);
  explicit ElfImage(std::vector<unsigned char> bytes);

  bool valid() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  std::uint16_t type() const { return type_; }

  // Defined functions of global or weak binding and default or protected visibility.
  std::vector<std::string> exported_functions() const { return functions_; }

private:
  void parse(std::vector<unsigned char>& bytes);
  void read(std::vector<unsigned char>& bytes);

  std::string error_;
  std::uint16_t type_ = 0;
  std::vector<std::string> functions_;
};

#endif
