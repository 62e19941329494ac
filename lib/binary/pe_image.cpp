// The PE reader.
#include "lib/binary/pe_image.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <utility>

#include "lib/binary/byte_view.h"

// Turns the bytes of a PE file into a PeImage, or into a one-line reason why they are none. Both
// read_pe overloads end in PeReader::image_of, which runs headers, exports and imports in that
// order, because the last two look up the directories and sections that the first one fills in.
// Tables and names are reached by address through at_rva, which maps an RVA to file bytes. Each
// read is bounds-checked by ByteView, and need turns an empty result into a thrown Damaged that
// image_of catches, so no exception of that type leaves the reader.
static_assert(std::endian::native == std::endian::little, "PE fields are read as they lie");

namespace binary {
namespace {

// The bridge between ByteView's optionals and the reader's exceptions: parsing code can nest calls
// and read straight on, since a missing value never gets past here.
template <typename T> T need(std::optional<T> value, std::string why) {
  if (!value)
    throw Damaged{std::move(why)};
  return *value;
}
template <typename T> T field(const ByteView& view, std::uint64_t at, const char* why) {
  return need(view.get<T>(at), why);
}

// A section name fit for a one-line message: eight bytes the format keeps to
// ASCII, so any other byte is damage, shown as '?' (this library reads bytes,
// not text, and takes nothing of lib/text).
std::string printable(std::string name) {
  // Bytes from 0x80 up are caught whether char is signed or not: they are either negative, so
  // below the space, or above the tilde.
  std::replace_if(
      name.begin(), name.end(), [](char c) { return c < ' ' || c > '~'; }, '?');
  return name;
}

} // namespace

// Fills an image from its file, throwing Damaged at the first fault.
class PeReader {
public:
  static Read<PeImage> image_of(std::vector<unsigned char> bytes) {
    PeImage image;
    // The bytes must be in the image before the reader is built, because its view points into this
    // vector; the image keeps them for section_holding.
    image.bytes_ = std::move(bytes);
    try {
      PeReader reader(image);
      reader.headers();
      reader.exports();
      reader.imports();
    } catch (const Damaged& damaged) {
      return Read<PeImage>::refused(damaged.why);
    }
    return image;
  }

private:
  // The budget for names starts at the file's size, shared by export and import names alike.
  explicit PeReader(PeImage& image)
      : image_(image), file_(image.bytes_.data(), image.bytes_.size()),
        names_(image.bytes_.size()) {}

  void headers() {
    const ByteView& f = file_;
    if (format_of(f.chars()) != Format::Pe)
      throw Damaged{"not an MZ file"};
    const std::uint32_t pe = field<std::uint32_t>(f, 0x3C, "the MZ header is cut short");
    // Four bytes of signature and twenty of COFF header; the offsets read from this view count
    // from the signature.
    const ByteView coff = need(f.part(pe, 24), "the PE header runs past the end of the file");
    const char* const short_coff = "the PE header is cut short";
    if (field<std::uint32_t>(coff, 0, short_coff) != 0x00004550)
      throw Damaged{"no PE signature"};
    image_.machine_ = field<std::uint16_t>(coff, 4, short_coff);
    const std::uint16_t count = field<std::uint16_t>(coff, 6, short_coff);
    image_.symbol_count_ = field<std::uint32_t>(coff, 16, short_coff);
    const std::uint16_t optional_size = field<std::uint16_t>(coff, 20, short_coff);
    image_.characteristics_ = field<std::uint16_t>(coff, 22, short_coff);

    // Widened to 64 bits before adding, so a header offset near the 32-bit limit cannot wrap round
    // to the start of the file.
    const ByteView optional = need(f.part(std::uint64_t{pe} + 24, optional_size),
                                   "the optional header runs past the end of the file");
    const char* const short_optional = "the optional header is too short";
    const std::uint16_t magic = field<std::uint16_t>(optional, 0, short_optional);
    if (magic != 0x10B && magic != 0x20B)
      throw Damaged{"the optional header is neither PE32 nor PE32+"};
    image_.pe32_plus_ = magic == 0x20B;
    image_.entry_point_ = field<std::uint32_t>(optional, 16, short_optional);
    image_.dll_characteristics_ = field<std::uint16_t>(optional, 70, short_optional);
    // The directories start later in PE32+ because some fields before them are eight bytes wide.
    // Their count is the four bytes just ahead: for PE32+ it lies at 108, and directory 1 has its
    // address at 120 and its size at 124.
    const std::uint32_t table = image_.pe32_plus_ ? 112 : 96;
    const std::uint32_t listed = field<std::uint32_t>(optional, table - 4, short_optional);
    // Directories beyond the sixteenth are ignored; those not listed keep size zero, which exports
    // and imports take as absent.
    for (std::uint32_t d = 0; d < std::min<std::uint32_t>(listed, PeImage::kDirectories); ++d)
      image_.directories_[d] = {field<std::uint32_t>(optional, table + 8 * d, short_optional),
                                field<std::uint32_t>(optional, table + 8 * d + 4, short_optional)};

    // The section table follows the optional header's stated size, not the last directory read.
    const ByteView headers = need(f.part(std::uint64_t{pe} + 24 + optional_size, 40ull * count),
                                  "the section table runs past the end of the file");
    for (unsigned i = 0; i < count; ++i) {
      const ByteView entry = need(headers.part(40ull * i, 40), "the section table is cut short");
      const std::string_view name = entry.chars().substr(0, 8);
      const char* const short_entry = "the section table is cut short";
      // A name of full eight bytes has no zero, and then substr takes all of it. The values follow
      // Section's order, not the file's, where the virtual size comes before the address.
      const PeImage::Section s{std::string(name.substr(0, name.find('\0'))),
                               field<std::uint32_t>(entry, 12, short_entry),
                               field<std::uint32_t>(entry, 8, short_entry),
                               field<std::uint32_t>(entry, 20, short_entry),
                               field<std::uint32_t>(entry, 16, short_entry),
                               field<std::uint32_t>(entry, 36, short_entry)};
      // Checked here for every section, so at_rva can later cut its window from the file without a
      // range error.
      if (!f.part(s.file_offset, s.file_size))
        throw Damaged{"section " + printable(s.name) + " runs past the end of the file"};
      image_.sections_.push_back(s);
    }
  }

  void exports() {
    const PeImage::Directory directory = image_.directories_[PeImage::kExport];
    if (!directory.size)
      return;
    const ByteView dir =
        need(need(at_rva(directory.rva), "the export directory lies outside the file").part(0, 40),
             "the export directory runs past the end of its section");
    const char* const short_dir = "the export directory is cut short";
    image_.export_name_ =
        string_at(field<std::uint32_t>(dir, 12, short_dir), "the library's export name");
    const std::uint32_t functions = field<std::uint32_t>(dir, 20, short_dir);
    const std::uint32_t names = field<std::uint32_t>(dir, 24, short_dir);
    const ByteView addresses = table_at(field<std::uint32_t>(dir, 28, short_dir), functions,
                                        "the exported functions run past the end of their section");
    const ByteView name_rvas = table_at(field<std::uint32_t>(dir, 32, short_dir), names,
                                        "the export names run past the end of their section");
    for (std::uint32_t i = 0; i < functions; ++i) {
      const std::uint32_t rva = field<std::uint32_t>(addresses, 4ull * i, short_dir);
      // An address inside the directory itself names a forwarder string, not code. With the
      // directory at 0x2000 and size 0x100, 0x2050 counts and 0x2100 does not. Subtracting avoids
      // the overflow that adding address and size could cause.
      image_.forwarded_exports_ += rva >= directory.rva && rva - directory.rva < directory.size;
    }
    for (std::uint32_t i = 0; i < names; ++i)
      image_.export_names_.push_back(
          string_at(field<std::uint32_t>(name_rvas, 4ull * i, short_dir), "an export name"));
    // each name's ordinal, two bytes, within the file and within the functions
    const char* const short_ordinals = "the export ordinals run past the end of their section";
    const std::uint32_t ordinals_rva = field<std::uint32_t>(dir, 36, short_dir);
    // Ordinals are two bytes wide, so table_at, made for four-byte entries, does not serve here.
    const ByteView ordinals =
        names
            ? need(need(at_rva(ordinals_rva), short_ordinals).part(0, 2ull * names), short_ordinals)
            : ByteView{};
    // The stored value is an index into the address table, without the ordinal base, so it is
    // compared with the function count directly.
    for (std::uint32_t i = 0; i < names; ++i)
      if (field<std::uint16_t>(ordinals, 2ull * i, short_ordinals) >= functions)
        throw Damaged{"the export " + printable(image_.export_names_[i]) +
                      " has an ordinal outside the exported functions"};
  }

  void imports() {
    const PeImage::Directory directory = image_.directories_[PeImage::kImport];
    if (!directory.size)
      return;
    // The window reaches to the end of the section's data; the directory's stated size only tells
    // whether there are imports.
    const ByteView descriptors =
        need(at_rva(directory.rva), "the import directory lies outside the file");
    // ends at the first descriptor without a name; the section's end comes first in a damaged one
    for (std::uint64_t at = 0;; at += 20) {
      // Descriptors are 20 bytes with the name's address at 12. Each pass must read inside the
      // window, so the loop ends even without a terminator.
      const std::uint32_t name = field<std::uint32_t>(
          descriptors, at + 12,
          "the import directory runs past the end of its section without a terminating entry");
      if (!name)
        return;
      image_.imported_dlls_.push_back(string_at(name, "an imported DLL's name"));
    }
  }

  // The file's bytes from `rva` to the end of the section's data that holds it.
  std::optional<ByteView> at_rva(std::uint32_t rva) const {
    // For a section at 0x1000 with virtual size 0x180, file offset 0x400 and file size 0x200,
    // address 0x1010 gives the 0x170 bytes from file offset 0x410. An address in no section's
    // data, such as one in the headers, yields nothing.
    for (const PeImage::Section& s : image_.sections_) {
      // past its data a section is zeros the loader adds, none of them in the file
      const std::uint32_t held =
          s.virtual_size ? std::min(s.virtual_size, s.file_size) : s.file_size;
      if (rva >= s.rva && rva - s.rva < held)
        return file_.part(std::uint64_t{s.file_offset} + (rva - s.rva), held - (rva - s.rva));
    }
    return std::nullopt;
  }
  // `count` 32-bit entries at `rva`; none needs no place at all.
  ByteView table_at(std::uint32_t rva, std::uint32_t count, const char* why) const {
    // An empty table may carry any address, even zero, so it is not looked up.
    if (!count)
      return {};
    return need(need(at_rva(rva), why).part(0, 4ull * count), why);
  }
  std::string string_at(std::uint32_t rva, const std::string& what) {
    const std::string_view s = need(need(at_rva(rva), what + " lies outside the file").string(0),
                                    what + " runs past the end of its section");
    // Charged before the copy is made: in a 1000-byte file a name of 600 characters costs 601, and
    // a second use of it throws.
    names_.take(s);
    return std::string(s);
  }

  PeImage& image_;
  const ByteView file_;
  NameBudget names_;
};

// Searches the raw file for the text's UTF-16 bytes, which match the file's order on a
// little-endian machine. Only the first occurrence counts, and the section is chosen by where it
// starts. The pointer refers into this image's own section list.
const PeImage::Section* PeImage::section_holding(std::u16string_view text) const {
  const std::string_view raw(reinterpret_cast<const char*>(text.data()), 2 * text.size());
  const std::string_view file(reinterpret_cast<const char*>(bytes_.data()), bytes_.size());
  const std::size_t at = file.find(raw);
  if (at == std::string_view::npos)
    return nullptr;
  for (const Section& s : sections_)
    if (at >= s.file_offset && at - s.file_offset < s.file_size)
      return &s;
  return nullptr;
}

Read<PeImage> read_pe(std::vector<unsigned char> bytes) {
  return PeReader::image_of(std::move(bytes));
}

// A file that cannot be read and one that is damaged are refused in the same form, so callers
// check one result.
Read<PeImage> read_pe(const std::filesystem::path& path) {
  Read<std::vector<unsigned char>> bytes = read_image_file(path);
  if (!bytes)
    return Read<PeImage>::refused(bytes.why());
  return read_pe(std::move(*bytes));
}

} // namespace binary
