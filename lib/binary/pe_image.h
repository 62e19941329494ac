// Just enough of a PE reader to check what the DLL exports, imports and
// promises the Windows loader; the tests and the translators' tool share it.
// Every byte is read through ByteView: a file that ends early, or whose
// offsets and counts point outside it, is invalid and error() says why.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/binary/byte_view.h"
#include "lib/binary/image_file.h"

static_assert(std::endian::native == std::endian::little, "PE fields are read as they lie");

class PeImage {
public:
  static constexpr int kExport = 0, kImport = 1, kDebug = 6, kTls = 9;
  static constexpr std::uint32_t kExecutable = 0x20000000, kWritable = 0x80000000;

  struct Section {
    std::string name;
    std::uint32_t rva, virtual_size, file_offset, file_size, flags;
  };

  explicit PeImage(const std::filesystem::path& path) {
    if (std::optional<std::vector<unsigned char>> bytes = read_image_file(path, error_)) {
      bytes_ = std::move(*bytes);
      parse();
    }
  }
  explicit PeImage(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) { parse(); }

  bool valid() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  std::uint16_t machine() const { return machine_; }
  std::uint16_t characteristics() const { return characteristics_; }
  std::uint32_t symbol_count() const { return symbol_count_; }
  bool is_pe32_plus() const { return pe32_plus_; }
  std::uint32_t entry_point() const { return entry_point_; }
  std::uint16_t dll_characteristics() const { return dll_characteristics_; }
  std::uint32_t directory_rva(int d) const { return directories_.at(d).rva; }
  std::uint32_t directory_size(int d) const { return directories_.at(d).size; }

  std::string export_name() const { return export_name_; }
  std::vector<std::string> export_names() const { return export_names_; }
  // Exports whose address points back into the export directory.
  std::size_t forwarded_exports() const { return forwarded_exports_; }
  // The DLLs named by the import directory; a lone terminating descriptor names none.
  std::vector<std::string> imported_dlls() const { return imported_dlls_; }

  const Section* section_holding(std::u16string_view text) const {
    const std::string_view raw(reinterpret_cast<const char*>(text.data()), 2 * text.size());
    const std::size_t at = file().chars().find(raw);
    if (at == std::string_view::npos)
      return nullptr;
    for (const Section& s : sections_)
      if (at >= s.file_offset && at - s.file_offset < s.file_size)
        return &s;
    return nullptr;
  }

private:
  struct Directory {
    std::uint32_t rva = 0, size = 0;
  };
  struct Damaged {
    std::string why;
  };

  template <typename T> static T need(std::optional<T> value, std::string why) {
    if (!value)
      throw Damaged{std::move(why)};
    return *value;
  }
  template <typename T> static T read(const ByteView& view, std::uint64_t at, const char* why) {
    return need(view.get<T>(at), why);
  }
  ByteView file() const { return {bytes_.data(), bytes_.size()}; }

  void parse() {
    string_budget_ = bytes_.size();
    try {
      parse_headers();
      parse_exports();
      parse_imports();
    } catch (const Damaged& damaged) {
      error_ = damaged.why;
      sections_.clear();
      export_names_.clear();
      imported_dlls_.clear();
    }
  }

  void parse_headers() {
    const ByteView f = file();
    if (f.get<std::uint16_t>(0) != 0x5A4D)
      throw Damaged{"not an MZ file"};
    const std::uint32_t pe = read<std::uint32_t>(f, 0x3C, "the MZ header is cut short");
    const ByteView coff = need(f.part(pe, 24), "the PE header runs past the end of the file");
    const char* const short_coff = "the PE header is cut short";
    if (read<std::uint32_t>(coff, 0, short_coff) != 0x00004550)
      throw Damaged{"no PE signature"};
    machine_ = read<std::uint16_t>(coff, 4, short_coff);
    const std::uint16_t count = read<std::uint16_t>(coff, 6, short_coff);
    symbol_count_ = read<std::uint32_t>(coff, 16, short_coff);
    const std::uint16_t optional_size = read<std::uint16_t>(coff, 20, short_coff);
    characteristics_ = read<std::uint16_t>(coff, 22, short_coff);

    const ByteView optional = need(f.part(std::uint64_t{pe} + 24, optional_size),
                                   "the optional header runs past the end of the file");
    const char* const short_optional = "the optional header is too short";
    const std::uint16_t magic = read<std::uint16_t>(optional, 0, short_optional);
    if (magic != 0x10B && magic != 0x20B)
      throw Damaged{"the optional header is neither PE32 nor PE32+"};
    pe32_plus_ = magic == 0x20B;
    entry_point_ = read<std::uint32_t>(optional, 16, short_optional);
    dll_characteristics_ = read<std::uint16_t>(optional, 70, short_optional);
    const std::uint32_t table = pe32_plus_ ? 112 : 96;
    const std::uint32_t listed = read<std::uint32_t>(optional, table - 4, short_optional);
    for (std::uint32_t d = 0; d < std::min<std::uint32_t>(listed, kDirectories); ++d)
      directories_[d] = {read<std::uint32_t>(optional, table + 8 * d, short_optional),
                         read<std::uint32_t>(optional, table + 8 * d + 4, short_optional)};

    const ByteView headers = need(f.part(std::uint64_t{pe} + 24 + optional_size, 40ull * count),
                                  "the section table runs past the end of the file");
    for (unsigned i = 0; i < count; ++i) {
      const ByteView entry = need(headers.part(40ull * i, 40), "the section table is cut short");
      const std::string_view name = entry.chars().substr(0, 8);
      const char* const short_entry = "the section table is cut short";
      const Section s{std::string(name.substr(0, name.find('\0'))),
                      read<std::uint32_t>(entry, 12, short_entry),
                      read<std::uint32_t>(entry, 8, short_entry),
                      read<std::uint32_t>(entry, 20, short_entry),
                      read<std::uint32_t>(entry, 16, short_entry),
                      read<std::uint32_t>(entry, 36, short_entry)};
      if (!f.part(s.file_offset, s.file_size))
        throw Damaged{"section " + printable(s.name) + " runs past the end of the file"};
      sections_.push_back(s);
    }
  }

  void parse_exports() {
    const Directory directory = directories_[kExport];
    if (!directory.size)
      return;
    const ByteView dir =
        need(need(at_rva(directory.rva), "the export directory lies outside the file").part(0, 40),
             "the export directory runs past the end of its section");
    const char* const short_dir = "the export directory is cut short";
    export_name_ = string_at(read<std::uint32_t>(dir, 12, short_dir), "the library's export name");
    const std::uint32_t functions = read<std::uint32_t>(dir, 20, short_dir);
    const std::uint32_t names = read<std::uint32_t>(dir, 24, short_dir);
    const ByteView addresses = table_at(read<std::uint32_t>(dir, 28, short_dir), functions,
                                        "the exported functions run past the end of their section");
    const ByteView name_rvas = table_at(read<std::uint32_t>(dir, 32, short_dir), names,
                                        "the export names run past the end of their section");
    for (std::uint32_t i = 0; i < functions; ++i) {
      const std::uint32_t rva = read<std::uint32_t>(addresses, 4ull * i, short_dir);
      forwarded_exports_ += rva >= directory.rva && rva - directory.rva < directory.size;
    }
    for (std::uint32_t i = 0; i < names; ++i)
      export_names_.push_back(
          string_at(read<std::uint32_t>(name_rvas, 4ull * i, short_dir), "an export name"));
  }

  void parse_imports() {
    const Directory directory = directories_[kImport];
    if (!directory.size)
      return;
    const ByteView descriptors =
        need(at_rva(directory.rva), "the import directory lies outside the file");
    // ends at the first descriptor without a name; the section's end comes first in a damaged one
    for (std::uint64_t at = 0;; at += 20) {
      const std::uint32_t name = read<std::uint32_t>(
          descriptors, at + 12,
          "the import directory runs past the end of its section without a terminating entry");
      if (!name)
        return;
      imported_dlls_.push_back(string_at(name, "an imported DLL's name"));
    }
  }

  // The file's bytes from `rva` to the end of the section's data that holds it.
  std::optional<ByteView> at_rva(std::uint32_t rva) const {
    for (const Section& s : sections_) {
      // past its data a section is zeros the loader adds, none of them in the file
      const std::uint32_t held =
          s.virtual_size ? std::min(s.virtual_size, s.file_size) : s.file_size;
      if (rva >= s.rva && rva - s.rva < held)
        return file().part(std::uint64_t{s.file_offset} + (rva - s.rva), held - (rva - s.rva));
    }
    return std::nullopt;
  }
  // `count` 32-bit entries at `rva`; none needs no place at all.
  ByteView table_at(std::uint32_t rva, std::uint32_t count, const char* why) const {
    if (!count)
      return {};
    return need(need(at_rva(rva), why).part(0, 4ull * count), why);
  }
  std::string string_at(std::uint32_t rva, const std::string& what) {
    const std::string_view s = need(need(at_rva(rva), what + " lies outside the file").string(0),
                                    what + " runs past the end of its section");
    // names that overlap can list far more than the file holds; a real file's never do
    if (s.size() + 1 > string_budget_)
      throw Damaged{"its names add up to more bytes than the file holds"};
    string_budget_ -= s.size() + 1;
    return std::string(s);
  }
  // A name from the file fit for a one-line message.
  static std::string printable(std::string name) {
    std::replace_if(
        name.begin(), name.end(), [](char c) { return c < ' ' || c > '~'; }, '?');
    return name;
  }

  static constexpr int kDirectories = 16;

  std::vector<unsigned char> bytes_;
  std::string error_;
  std::vector<Section> sections_;
  std::array<Directory, kDirectories> directories_{};
  std::uint16_t machine_ = 0, characteristics_ = 0, dll_characteristics_ = 0;
  std::uint32_t symbol_count_ = 0, entry_point_ = 0;
  bool pe32_plus_ = false;
  std::string export_name_;
  std::vector<std::string> export_names_;
  std::size_t forwarded_exports_ = 0;
  std::vector<std::string> imported_dlls_;
  std::size_t string_budget_ = 0;
};
