// The ELF reader on libelf.
#include "lib/binary/elf_image.h"

#include <gelf.h>

#include <memory>
#include <optional>
#include <utility>

#include "lib/binary/byte_view.h"

namespace binary {
namespace {

// Lists the functions a 64-bit little-endian ELF file exports, walking its sections and taking
// names from the dynamic symbol tables. Both read_elf overloads end in ElfReader::image_of, which
// lets read fill the image and turns a thrown Damaged into a refused result, so a partly filled
// image does not get out. libelf does the parsing, but the ranges named by the headers are first
// compared with the file's size here.
[[noreturn]] void fail_with_libelf(const std::string& what) {
  throw Damaged{what + " (" + elf_errmsg(-1) + ")"};
}

// Whether `size` bytes from `offset` lie inside a file of `file` bytes.
bool inside(std::uint64_t offset, std::uint64_t size, std::uint64_t file) {
  // Subtracting after the first test avoids a sum that could wrap: in a file of 200 bytes, offset
  // 100 leaves 100, so a size near 2^64 is refused although offset + size would wrap to a small
  // number.
  return offset <= file && size <= file - offset;
}

struct EndElf {
  void operator()(Elf* elf) const { elf_end(elf); }
};

} // namespace

// Fills an image from its file, throwing Damaged at the first fault.
class ElfReader {
public:
  static Read<ElfImage> image_of(std::vector<unsigned char>& bytes) {
    ElfImage image;
    try {
      read(bytes, image);
    } catch (const Damaged& damaged) {
      return Read<ElfImage>::refused(damaged.why);
    }
    return image;
  }

private:
  static void read(std::vector<unsigned char>& bytes, ElfImage& image);
};

void ElfReader::read(std::vector<unsigned char>& bytes, ElfImage& image) {
  if (format_of({reinterpret_cast<const char*>(bytes.data()), bytes.size()}) != Format::Elf)
    throw Damaged{"not an ELF file"};
  // libelf needs this call before it opens anything; without it elf_memory fails.
  if (elf_version(EV_CURRENT) == EV_NONE)
    fail_with_libelf("libelf cannot read this version of ELF");
  // libelf may convert in place, so it gets bytes of our own
  const std::unique_ptr<Elf, EndElf> elf(
      elf_memory(reinterpret_cast<char*>(bytes.data()), bytes.size()));
  if (!elf || elf_kind(elf.get()) != ELF_K_ELF)
    fail_with_libelf("not a readable ELF file");
  const char* ident = elf_getident(elf.get(), nullptr);
  if (gelf_getclass(elf.get()) != ELFCLASS64 || !ident || ident[EI_DATA] != ELFDATA2LSB)
    throw Damaged{"not a 64-bit little-endian ELF file"};
  GElf_Ehdr header;
  if (!gelf_getehdr(elf.get(), &header))
    fail_with_libelf("the ELF header is damaged");
  image.type_ = header.e_type;

  // A file with too many sections for the 16-bit e_shnum stores zero there and the real count in
  // its first section header, which elf_getshdrnum looks up.
  std::size_t sections = 0;
  if (elf_getshdrnum(elf.get(), &sections) != 0)
    fail_with_libelf("the section headers are damaged");
  // by the header's count: libelf counts no sections at all when their table is cut short
  const std::uint64_t listed = header.e_shnum ? header.e_shnum : sections;
  if (!inside(header.e_shoff, listed * header.e_shentsize, bytes.size()))
    throw Damaged{"the section headers run past the end of the file"};

  NameBudget names(bytes.size());
  const std::size_t symbol_size = gelf_fsize(elf.get(), ELF_T_SYM, 1, EV_CURRENT);
  if (!symbol_size)
    fail_with_libelf("libelf knows no symbol of this class");
  for (Elf_Scn* scn = elf_nextscn(elf.get(), nullptr); scn; scn = elf_nextscn(elf.get(), scn)) {
    GElf_Shdr section;
    if (!gelf_getshdr(scn, &section))
      fail_with_libelf("a section header is damaged");
    const std::string which = "section " + std::to_string(elf_ndxscn(scn));
    // A NOBITS section such as .bss takes no room in the file, so its size may rightly reach past
    // the end.
    if (section.sh_type != SHT_NOBITS && !inside(section.sh_offset, section.sh_size, bytes.size()))
      throw Damaged{which + " runs past the end of the file"};
    if (section.sh_type != SHT_DYNSYM)
      continue;
    if (section.sh_entsize != symbol_size)
      throw Damaged{"the dynamic symbol table's entries are of an unknown size"};
    Elf_Data* data = elf_getdata(scn, nullptr);
    if (!data)
      fail_with_libelf("the dynamic symbol table cannot be read");
    // Division drops an incomplete last entry: with 24-byte symbols, 50 bytes of data give two.
    for (std::size_t i = 0; i < data->d_size / symbol_size; ++i) {
      GElf_Sym sym;
      if (!gelf_getsym(data, static_cast<int>(i), &sym))
        fail_with_libelf("a dynamic symbol cannot be read");
      const char* name = elf_strptr(elf.get(), section.sh_link, sym.st_name);
      if (!name)
        throw Damaged{"a dynamic symbol's name lies outside its string table"};
      const unsigned bind = GELF_ST_BIND(sym.st_info),
                     visibility = GELF_ST_VISIBILITY(sym.st_other);
      // An undefined symbol is one the library imports, so it is left out even when its binding
      // and visibility fit.
      if ((bind == STB_GLOBAL || bind == STB_WEAK) && GELF_ST_TYPE(sym.st_info) == STT_FUNC &&
          (visibility == STV_DEFAULT || visibility == STV_PROTECTED) && sym.st_shndx != SHN_UNDEF) {
        names.take(name);
        // Copied, because the name belongs to the libelf descriptor, which is closed when this
        // function returns.
        image.functions_.emplace_back(name);
      }
    }
  }
}

Read<ElfImage> read_elf(std::vector<unsigned char> bytes) { return ElfReader::image_of(bytes); }

Read<ElfImage> read_elf(const std::filesystem::path& path) {
  Read<std::vector<unsigned char>> bytes = read_image_file(path);
  if (!bytes)
    return Read<ElfImage>::refused(bytes.why());
  return ElfReader::image_of(*bytes);
}

} // namespace binary
