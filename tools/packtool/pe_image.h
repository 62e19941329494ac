// Just enough of a PE32+ reader to check what the DLL exports, imports and
// promises the Windows loader; the tests and the translators' tool share it.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

// Reads a whole PE file into memory and answers questions about its headers, exports, imports and
// sections straight from those bytes. The constructor checks both signatures and copies the
// section table; a caller looks at valid() before it relies on any other answer. The tables inside
// the file hold addresses as loaded (RVAs), so the directory readers turn each one into a file
// offset through the section list before reading there. Reads past the end of the file give 0.
class PeImage {
public:
  static constexpr int kExport = 0, kImport = 1, kDebug = 6, kTls = 9;
  static constexpr std::uint32_t kExecutable = 0x20000000, kWritable = 0x80000000;

  struct Section {
    std::string name;
    std::uint32_t rva, virtual_size, file_offset, file_size, flags;
  };

  explicit PeImage(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), {});
    // 0x40 bytes are the DOS header, whose last field at 0x3C is read next. A file that cannot be
    // opened leaves bytes_ empty and ends here too.
    if (bytes_.size() < 0x40 || u16(0) != 0x5A4D) {
      fail("not an MZ file");
      return;
    }
    pe_ = u32(0x3C);
    if (u32(pe_) != 0x00004550) {
      fail("no PE signature");
      return;
    }
    // The signature takes 4 bytes and the COFF header 20, so the optional header starts 24 bytes
    // after pe_.
    const std::uint32_t optional = pe_ + 24;
    // The optional header's size varies and stands in the COFF header; the section table follows
    // directly after it.
    const std::uint32_t sections = optional + u16(pe_ + 20);
    for (unsigned i = 0; i < u16(pe_ + 6); ++i) {
      const std::uint32_t at = sections + 40 * i;
      // A section name fills up to 8 bytes and has no terminating NUL when it uses all of them,
      // hence strnlen. The header stores sizes before addresses while Section has them the other
      // way round, so the offsets are not in rising order.
      sections_.push_back({std::string(reinterpret_cast<const char*>(&bytes_[at]),
                                       strnlen(reinterpret_cast<const char*>(&bytes_[at]), 8)),
                           u32(at + 12), u32(at + 8), u32(at + 20), u32(at + 16), u32(at + 36)});
    }
  }

  bool valid() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  std::uint16_t machine() const { return u16(pe_ + 4); }
  std::uint16_t characteristics() const { return u16(pe_ + 22); }
  std::uint32_t symbol_count() const { return u32(pe_ + 16); }
  bool is_pe32_plus() const { return u16(pe_ + 24) == 0x20B; }
  std::uint32_t entry_point() const { return u32(pe_ + 24 + 16); }
  std::uint16_t dll_characteristics() const { return u16(pe_ + 24 + 70); }
  // The data directories begin 112 bytes into a PE32+ optional header, 8 bytes each: address, then
  // size. For kTls that is 24 + 112 + 72 = 208 bytes past pe_.
  std::uint32_t directory_rva(int d) const { return u32(pe_ + 24 + 112 + 8 * d); }
  std::uint32_t directory_size(int d) const { return u32(pe_ + 24 + 112 + 8 * d + 4); }

  std::string export_name() const {
    return directory_size(kExport) ? string_at(u32(offset(directory_rva(kExport)) + 12)) : "";
  }

  std::vector<std::string> export_names() const {
    std::vector<std::string> names;
    if (!directory_size(kExport))
      return names;
    // The directory holds the count of names at 24 and the address of the name table at 32; each
    // table slot is itself the address of a string. Functions exported by ordinal alone do not
    // appear here.
    const std::uint32_t dir = offset(directory_rva(kExport));
    const std::uint32_t table = offset(u32(dir + 32));
    // a damaged count stops at the end of the file
    for (std::uint32_t i = 0; i < u32(dir + 24) && table + 4ull * i + 4 <= bytes_.size(); ++i)
      names.push_back(string_at(u32(table + 4 * i)));
    return names;
  }

  // Exports whose address points back into the export directory.
  std::size_t forwarded_exports() const {
    std::size_t n = 0;
    if (!directory_size(kExport))
      return n;
    const std::uint32_t dir = offset(directory_rva(kExport));
    const std::uint32_t functions = offset(u32(dir + 28));
    // Half open: an address equal to `to` lies past the directory and is no forwarder.
    const std::uint32_t from = directory_rva(kExport), to = from + directory_size(kExport);
    for (std::uint32_t i = 0; i < u32(dir + 20); ++i) {
      const std::uint32_t rva = u32(functions + 4 * i);
      n += rva >= from && rva < to;
    }
    return n;
  }

  // The DLLs named by the import directory; a lone terminating descriptor names none.
  std::vector<std::string> imported_dlls() const {
    std::vector<std::string> dlls;
    if (!directory_size(kImport))
      return dlls;
    // Descriptors are 20 bytes with the DLL name's address at 12. A zero there ends the list, and
    // since u32 gives 0 beyond the file, a list without its terminator ends as well.
    for (std::uint32_t at = offset(directory_rva(kImport)); u32(at + 12) != 0; at += 20)
      dlls.push_back(string_at(u32(at + 12)));
    return dlls;
  }

  const Section* section_holding(std::u16string_view text) const {
    const std::string_view raw(reinterpret_cast<const char*>(text.data()), 2 * text.size());
    const std::string_view all(reinterpret_cast<const char*>(bytes_.data()), bytes_.size());
    // Only the first occurrence counts. When it lies outside every section's file data, such as in
    // the headers, the result is null even if a later copy lies in a section.
    const std::size_t at = all.find(raw);
    if (at == all.npos)
      return nullptr;
    for (const Section& s : sections_)
      if (at >= s.file_offset && at < s.file_offset + s.file_size)
        return &s;
    return nullptr;
  }

private:
  void fail(const char* why) { error_ = why; }
  // Copies through memcpy because fields may lie at unaligned positions; the value comes out in
  // the machine's own byte order, which must be little-endian like the file.
  std::uint16_t u16(std::size_t at) const {
    std::uint16_t v = 0;
    if (at + 2 <= bytes_.size())
      std::memcpy(&v, &bytes_[at], 2);
    return v;
  }
  std::uint32_t u32(std::size_t at) const {
    std::uint32_t v = 0;
    if (at + 4 <= bytes_.size())
      std::memcpy(&v, &bytes_[at], 4);
    return v;
  }
  // Address to file offset: with a section at rva 0x1000 and file_offset 0x400, 0x1010 becomes
  // 0x410. 0 means that no section holds the address.
  std::uint32_t offset(std::uint32_t rva) const {
    for (const Section& s : sections_)
      if (rva >= s.rva && rva < s.rva + s.virtual_size)
        return rva - s.rva + s.file_offset;
    return 0;
  }
  std::string string_at(std::uint32_t rva) const {
    const std::uint32_t at = offset(rva);
    std::string s;
    // An offset of 0 is offset()'s "not found", so the string stays empty instead of starting at
    // the MZ header.
    for (std::size_t i = at; at && i < bytes_.size() && bytes_[i]; ++i)
      s += static_cast<char>(bytes_[i]);
    return s;
  }

  std::vector<unsigned char> bytes_;
  std::vector<Section> sections_;
  std::uint32_t pe_ = 0;
  std::string error_;
};
