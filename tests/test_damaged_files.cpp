// The readers packtool and the tests use, on the real artefacts cut short, with
// offsets and counts that point outside them, and far too large: each file is
// refused with a reason, and none is read past its end.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include "lib/binary/elf_image.h"
#include "lib/binary/image_file.h"
#include "lib/binary/pe_image.h"

namespace {

namespace fs = std::filesystem;
using binary::ElfImage;
using binary::PeImage;
using Bytes = std::vector<unsigned char>;

Bytes read_all(const fs::path& path) {
  // Binary mode and the stream buffer iterators keep the bytes as they are, white space included.
  // A file that cannot be opened gives an empty vector and no error, so the fixtures check the
  // real file with its reader as well.
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A file of this test process's own, gone when it goes out of scope.
class ScratchFile {
public:
  // The process id keeps apart test processes that share the temporary directory, and the counter
  // keeps apart the files within one. The counter has no lock, so files are to be made from one
  // thread.
  explicit ScratchFile(const Bytes& bytes)
      : path_(fs::path(::testing::TempDir()) /
              ("damaged_" + std::to_string(getpid()) + "_" + std::to_string(count_++))) {
    // The stream is a temporary that closes at the end of this statement, so the bytes are written
    // out before a reader opens the path.
    std::ofstream(path_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  ~ScratchFile() {
    // The overload with an error code does not throw on a failed removal, which matters in a
    // destructor.
    std::error_code ignored;
    fs::remove(path_, ignored);
  }
  // A copy would remove the same file a second time, possibly while the first object is still in
  // use.
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  const fs::path& path() const { return path_; }

private:
  static inline int count_ = 0;
  fs::path path_;
};

// The sanitizer builds cross-build no DLL of their own; they take the default build's.
fs::path real_dll() {
  // The configured path comes first, then the same file name under build/windows. An empty path
  // means that neither exists, and callers have to test for it.
  for (const fs::path& p : {fs::path(ZEVIK_DLL), fs::path(ZEVIK_SOURCE_DIR) / "build/windows" /
                                                     fs::path(ZEVIK_DLL).filename()})
    if (fs::exists(p))
      return p;
  return {};
}

// Little-endian fields of `width` bytes, as both formats store them here.
std::uint32_t get(const Bytes& b, std::size_t at, int width) {
  // Starts at zero and copies only the bytes that are there, so a field cut off by the end reads
  // as if padded with zeros: 4 bytes at offset 8 of a 10-byte file take two. The copy into an
  // integer relies on a little-endian machine.
  std::uint64_t v = 0;
  std::memcpy(&v, b.data() + at, std::min<std::size_t>(width, b.size() - std::min(at, b.size())));
  // Keeps the low 32 bits. The 64-bit ELF offsets are read as their low four bytes, which is
  // enough for files below 4 GiB.
  return std::uint32_t(v);
}
void put(Bytes& b, std::size_t at, int width, std::uint64_t v) {
  // A failed ASSERT returns from put() alone: the patch that called it carries on with the bytes
  // unchanged, and the test is marked as failed.
  ASSERT_LE(at + width, b.size());
  std::memcpy(b.data() + at, &v, width);
}

// The reader of `Image` files.
template <typename Image> binary::Read<Image> read_image(const fs::path& path) {
  // It has to be `if constexpr`: the two readers return different types, and the branch not taken
  // would otherwise not compile.
  if constexpr (std::is_same_v<Image, PeImage>)
    return binary::read_pe(path);
  else
    return binary::read_elf(path);
}

// `bytes` as a file, read by `Image`'s reader: refused, for a reason that names `reason`.
template <typename Image>
void expect_refused(const Bytes& bytes, const std::string& what, const std::string& reason = "") {
  const ScratchFile file(bytes);
  const binary::Read<Image> image = read_image<Image>(file.path());
  EXPECT_FALSE(image) << what;
  // An empty reason is found in any string, so callers that leave it out ask only for the refusal.
  EXPECT_NE(image.why().find(reason), std::string::npos)
      << what << ": the reason is \"" << image.why() << "\", expected one naming \"" << reason
      << "\"";
}

// Takes its argument by value, so the fixture's bytes stay whole for the next cut.
Bytes cut(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

// Offsets within the DLL, found as its own headers say.
struct DllLayout {
  // `pe` and `sections` are file offsets, of the PE header and of the section table.
  std::size_t pe, sections, count;
  std::size_t section(const Bytes& b, const char* name) const {
    // Section headers are 40 bytes each and begin with the name. The comparison includes the
    // terminating zero, so ".edata" does not match a longer name that starts with it. The result
    // is the place of the header, not of the section's data.
    for (std::size_t i = 0; i < count; ++i)
      if (std::memcmp(&b.at(sections + 40 * i), name, std::strlen(name) + 1) == 0)
        return sections + 40 * i;
    ADD_FAILURE() << "no section " << name;
    return 0;
  }
};
DllLayout layout_of(const Bytes& b) {
  // The offset at 0x3C leads to the PE header. The section table follows its 4-byte signature, the
  // 20-byte file header and the optional header, whose size is at +20. With the header at 128 and
  // an optional header of 240 bytes, the table begins at 128 + 24 + 240 = 392.
  const std::size_t pe = get(b, 0x3C, 4);
  return {pe, pe + 24 + get(b, pe + 20, 2), get(b, pe + 6, 2)};
}

class DamagedDll : public ::testing::Test {
protected:
  void SetUp() override {
    const fs::path path = real_dll();
    if (path.empty())
      GTEST_SKIP() << "no DLL built: run the default preset's build first";
    dll_ = read_all(path);
    // The undamaged file has to be accepted first; if it were not, the refusals in the tests would
    // prove nothing about the damage.
    ASSERT_TRUE(binary::read_pe(path)) << binary::read_pe(path).why();
  }
  Bytes dll_;
};

TEST_F(DamagedDll, CutShortAnywhereIsRefused) {
  const DllLayout at = layout_of(dll_);
  // Each cut ends inside a different part: 0x3E is two bytes short of the 64-byte MZ header, and
  // the table cut lacks its last byte. The sizes given as plain numbers depend on where this DLL's
  // headers lie and may need changing if that moves.
  struct Cut {
    std::size_t size;
    const char* reason;
  } cuts[] = {{0, "not an MZ file"},
              {0x3E, "MZ header"},
              {at.pe + 2, "PE header"},
              {158, "optional header"},
              {256, "optional header"},
              {412, "section table"},
              {at.sections + 40 * at.count - 1, "section table"},
              {dll_.size() - 1, "section"}};
  for (const Cut& c : cuts)
    expect_refused<PeImage>(cut(dll_, c.size), "cut to " + std::to_string(c.size), c.reason);
  // and a sweep: no point of the file is one where it could end
  for (std::size_t size = 1; size < dll_.size(); size += 997)
    expect_refused<PeImage>(cut(dll_, size), "cut to " + std::to_string(size));
}

TEST_F(DamagedDll, OffsetsAndCountsPointingOutsideAreRefused) {
  const DllLayout at = layout_of(dll_);
  const std::size_t edata = at.section(dll_, ".edata"), rsrc = at.section(dll_, ".rsrc");
  // The file offset of the section's data, taken as the start of the export directory, which
  // therefore has to stand first in .edata.
  const std::size_t exports = get(dll_, edata + 20, 4);
  // an RVA of .edata to its place in the file
  const auto in_edata = [&](std::uint32_t rva) {
    // Subtracts the section's address and adds its place in the file: an RVA of 0x3010 in a
    // section at 0x3000 stored at 0x600 becomes 0x610. It reads the undamaged bytes, so a patch
    // cannot upset it halfway.
    return rva - get(dll_, edata + 12, 4) + get(dll_, edata + 20, 4);
  };
  // The data directories begin 112 bytes into the optional header of a 64-bit image. Each takes 8
  // bytes, address then size: exports come first, imports at +8.
  const std::size_t directories = at.pe + 24 + 112;
  struct Patch {
    const char* what;
    std::function<void(Bytes&)> apply;
    const char* reason;
  } patches[] = {
      {"NumberOfSections 0xFFFF", [&](Bytes& b) { put(b, at.pe + 6, 2, 0xFFFF); }, "section table"},
      {"SizeOfOptionalHeader 0xFFFF", [&](Bytes& b) { put(b, at.pe + 20, 2, 0xFFFF); }, ""},
      {"PE header at the top of the address space", [&](Bytes& b) { put(b, 0x3C, 4, 0xFFFFFFFC); },
       "PE header"},
      {"a section's data past the end", [&](Bytes& b) { put(b, edata + 16, 4, 0xFFFFFF00); },
       ".edata"},
      {"a section's data at the top of the address space",
       [&](Bytes& b) { put(b, rsrc + 20, 4, 0xFFFFFFFF); }, ".rsrc"},
      {"export directory in no section", [&](Bytes& b) { put(b, directories, 4, 0x7FFF0000); },
       "export directory"},
      {"export directory ending past its section",
       [&](Bytes& b) { put(b, directories, 4, get(b, rsrc + 12, 4) + get(b, rsrc + 8, 4) - 8); },
       "export directory"},
      {"more export names than the file holds",
       [&](Bytes& b) { put(b, exports + 24, 4, 0xFFFFFFFF); }, "export names"},
      {"more exported functions than the file holds",
       [&](Bytes& b) { put(b, exports + 20, 4, 0x40000000); }, "exported functions"},
      {"an export name in no section",
       [&](Bytes& b) { put(b, in_edata(get(b, exports + 32, 4)), 4, 0xFFFFFFF0); }, "export name"},
      {"the pack's name in no section", [&](Bytes& b) { put(b, exports + 12, 4, 0x10); },
       "export name"},
      {"every export name the first, run on to 100 bytes: more than the file holds",
       [&](Bytes& b) {
         // Zero bytes in the first 100 are filled, so the first name runs on across its
         // neighbours, and then each name entry is pointed at it. No single name leaves the file;
         // it is their sum that has to be refused.
         const std::size_t names = in_edata(get(b, exports + 32, 4));
         const std::uint32_t first = get(b, names, 4);
         for (std::size_t at = in_edata(first); at < in_edata(first) + 100; ++at)
           b[at] = b[at] ? b[at] : 'A';
         for (std::size_t i = 0; i < get(b, exports + 24, 4); ++i)
           put(b, names + 4 * i, 4, first);
       },
       "names add up"},
      {"export ordinals in no section", [&](Bytes& b) { put(b, exports + 36, 4, 0x7FFF0000); },
       "export ordinals"},
      {"an export's ordinal past the exported functions",
       [&](Bytes& b) { put(b, in_edata(get(b, exports + 36, 4)) + 2, 2, 0xFFFF); },
       "ordinal outside the exported functions"},
      {"import directory running off its section without a terminating entry",
       [&](Bytes& b) {
         // The directory is placed 8 bytes before the end of .rsrc, while one import entry takes
         // 20, so not even the terminating entry fits.
         put(b, directories + 8, 4, get(b, rsrc + 12, 4) + get(b, rsrc + 8, 4) - 8);
         put(b, directories + 12, 4, 20);
       },
       "import directory"},
  };
  for (const Patch& p : patches) {
    // A fresh copy for each patch, so that a refusal is due to that one damage.
    Bytes patched = dll_;
    p.apply(patched);
    expect_refused<PeImage>(patched, p.what, p.reason);
  }
}

// Offsets within the native library, found as its own header says.
std::size_t dynsym_header(const Bytes& b) {
  // Reads the ELF64 header: the table's offset at 0x28, the size of one section header at 0x3A and
  // their number at 0x3C. The result is the offset of the section header; the symbols themselves
  // are found through its field at +24.
  const std::size_t headers = get(b, 0x28, 4), size = get(b, 0x3A, 2);
  for (std::size_t i = 0; i < get(b, 0x3C, 2); ++i)
    if (get(b, headers + size * i + 4, 4) == 11) // SHT_DYNSYM
      return headers + size * i;
  ADD_FAILURE() << "no dynamic symbol table";
  return 0;
}

class DamagedSo : public ::testing::Test {
protected:
  void SetUp() override {
    so_ = read_all(ZEVIK_LIBRARY);
    // The library must exist and be readable as it stands; unlike the DLL, its absence is a
    // failure and not a skip.
    ASSERT_TRUE(binary::read_elf(ZEVIK_LIBRARY)) << binary::read_elf(ZEVIK_LIBRARY).why();
  }
  Bytes so_;
};

TEST_F(DamagedSo, CutShortAnywhereIsRefused) {
  const std::size_t dynsym = get(so_, dynsym_header(so_) + 24, 4);
  // 63 is one byte short of the ELF64 header and 64 leaves the header with nothing after it.
  // Symbols take 24 bytes, so 100 bytes into the table is inside the fifth.
  for (std::size_t size : {std::size_t{0}, std::size_t{4}, std::size_t{63}, std::size_t{64},
                           dynsym + 100, so_.size() / 2, so_.size() - 1})
    expect_refused<ElfImage>(cut(so_, size), "cut to " + std::to_string(size));
}

TEST_F(DamagedSo, OffsetsAndCountsPointingOutsideAreRefused) {
  const std::size_t dynsym = dynsym_header(so_);
  // The fields patched in the symbol table's section header are its offset at +24, its size at +32
  // and, at +40, the index of the section that holds its names. Rows without a reason ask only to
  // be refused.
  struct Patch {
    const char* what;
    std::function<void(Bytes&)> apply;
    const char* reason = "";
  } patches[] = {
      {"section headers past the end", [](Bytes& b) { put(b, 0x28, 8, 0xFFFFFFFFFFFF0000); }},
      {"0xFFFF section headers", [](Bytes& b) { put(b, 0x3C, 2, 0xFFFF); }},
      {"symbol table past the end", [&](Bytes& b) { put(b, dynsym + 32, 8, 0x7FFFFFFF); }},
      {"symbol table at the top of the address space",
       [&](Bytes& b) { put(b, dynsym + 24, 8, 0xFFFFFFFFFFFFFFF0); }},
      {"symbol names in no string table", [&](Bytes& b) { put(b, dynsym + 40, 4, 0x7FFF); }},
      {"a symbol's name past its string table",
       [&](Bytes& b) { put(b, get(b, dynsym + 24, 4) + 24, 4, 0xFFFFFF00); }},
      {"every symbol's name the first, run on until together they exceed the file",
       [&](Bytes& b) {
         const std::size_t headers = get(b, 0x28, 4), size = get(b, 0x3A, 2);
         const std::size_t strings = headers + size * get(b, dynsym + 40, 4);
         const std::size_t symbols = get(b, dynsym + 24, 4), count = get(b, dynsym + 32, 4) / 24;
         // twice the file over the symbols, whichever of them are exports
         const std::size_t from = get(b, strings + 24, 4) + 1;
         // With 60000 bytes and 100 symbols the run is 1200, and 100 such names come to 120000.
         // The other bound keeps the run within the string table: starting at index 1, it stops
         // before the last byte, which stays as the terminating zero.
         const std::size_t run =
             std::min<std::size_t>(2 * b.size() / count, get(b, strings + 32, 4) - 2);
         for (std::size_t at = from; at < from + run; ++at)
           b[at] = b[at] ? b[at] : 'A';
         // A symbol begins with the index of its name. Index 0 is the empty name, so 1 is where
         // the lengthened one starts.
         for (std::size_t i = 0; i < count; ++i)
           put(b, symbols + 24 * i, 4, 1);
       },
       "names add up"},
  };
  for (const Patch& p : patches) {
    Bytes patched = so_;
    p.apply(patched);
    expect_refused<ElfImage>(patched, p.what, p.reason);
  }
}

// Far larger than any pack, yet a sparse file: refused by its size alone.
TEST(OversizeFiles, AreRefusedByTheirSizeBeforeBeingRead) {
  const fs::path dll = real_dll();
  // One byte over the limit tests the boundary itself; 3 GiB is also more than a signed 32-bit
  // size can hold.
  for (const std::uintmax_t size : {binary::kMaxImageFileSize + 1, std::uintmax_t{3} << 30}) {
    const std::string what = std::to_string(size) + " bytes";
    // a real library at its start, so only the size can be the reason
    ScratchFile so(read_all(ZEVIK_LIBRARY));
    // Growing the file adds zeros after the real contents, without the test having to write them.
    fs::resize_file(so.path(), size);
    EXPECT_NE(binary::read_elf(so.path()).why().find("too large to be a pack"), std::string::npos)
        << what << ": " << binary::read_elf(so.path()).why();
    // Without a DLL the ELF half still runs for both sizes, so the test is not skipped as a whole.
    if (dll.empty())
      continue;
    ScratchFile pe(read_all(dll));
    fs::resize_file(pe.path(), size);
    EXPECT_NE(binary::read_pe(pe.path()).why().find("too large to be a pack"), std::string::npos)
        << what << ": " << binary::read_pe(pe.path()).why();
  }
}

} // namespace
