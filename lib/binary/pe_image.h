// Just enough of a PE reader to check what the DLL exports, imports and
// promises the Windows loader; the tests and the translators' tool share it.
// Every byte is read through ByteView: a file that ends early, or whose
// offsets and counts point outside it, is refused with the reason.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "lib/binary/image_file.h"

namespace binary {

class PeImage {
public:
  static constexpr int kExport = 0, kImport = 1, kDebug = 6, kTls = 9;
  static constexpr std::uint32_t kExecutable = 0x20000000, kWritable = 0x80000000;

  struct Section {
    std::string name;
    std::uint32_t rva, virtual_size, file_offset, file_size, flags;
  };

  std::uint16_t machine() const { return machine_; }
  std::uint16_t characteristics() const { return characteristics_; }
  std::uint32_t symbol_count() const { return symbol_count_; }
  bool is_pe32_plus() const { return pe32_plus_; }
  std::uint32_t entry_point() const { return entry_point_; }
  std::uint16_t dll_characteristics() const { return dll_characteristics_; }
  std::uint32_t directory_rva(int d) const { return directories_.at(d).rva; }
  std::uint32_t directory_size(int d) const { return directories_.at(d).size; }

  const std::string& export_name() const { return export_name_; }
  const std::vector<std::string>& export_names() const { return export_names_; }
  // Exports whose address points back into the export directory.
  std::size_t forwarded_exports() const { return forwarded_exports_; }
  // The DLLs named by the import directory; a lone terminating descriptor names none.
  const std::vector<std::string>& imported_dlls() const { return imported_dlls_; }

  // The section whose data in the file holds `text`; null for none.
  const Section* section_holding(std::u16string_view text) const;

private:
  friend class PeReader;
  PeImage() = default;

  struct Directory {
    std::uint32_t rva = 0, size = 0;
  };
  static constexpr int kDirectories = 16;

  std::vector<unsigned char> bytes_;
  std::vector<Section> sections_;
  std::array<Directory, kDirectories> directories_{};
  std::uint16_t machine_ = 0, characteristics_ = 0, dll_characteristics_ = 0;
  std::uint32_t symbol_count_ = 0, entry_point_ = 0;
  bool pe32_plus_ = false;
  std::string export_name_;
  std::vector<std::string> export_names_;
  std::size_t forwarded_exports_ = 0;
  std::vector<std::string> imported_dlls_;
};

// The PE file at `path`, or in `bytes`, or why it is none.
Read<PeImage> read_pe(const std::filesystem::path& path);
Read<PeImage> read_pe(std::vector<unsigned char> bytes);

} // namespace binary
