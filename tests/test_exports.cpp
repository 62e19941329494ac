// Both artefacts export exactly the host's keys (Zevik11_ET.def), which are
// the catalogue's, and nothing else.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "lib/binary/pe_image.h"
#include "lib/catalogue/entry.h"
#include "lib/catalogue/host_keys.h"
#include "lib/text/utf.h"
#include "tests/support/files.h"
#include "tests/support/run.h"

namespace {

using binary::PeImage;

// Holds the exports of the native library and of the DLL against the host's key list, which
// host_keys() reads from the source tree. The native names come from nm. The DLL is parsed once
// into an image that the Dll tests share, and objdump supplies the export counts. Comparing sets
// ignores order but also hides repeats, so the catalogue and the DLL have their sizes checked as
// well.
std::set<std::string> host_keys() {
  std::set<std::string> keys;
  // The loop binds to a data member of the returned temporary, which keeps the whole object alive
  // until the loop ends.
  for (const auto& h : catalogue::read_host_keys(ZEVIK_SOURCE_DIR).keys)
    keys.insert(h.key);
  return keys;
}

// The lines a command prints, line ends taken off; the test fails if it fails.
std::vector<std::string> output_of(const std::vector<std::string>& command) {
  const support::Outcome run = support::run(command);
  // Not fatal, because ASSERT_EQ cannot be used in a function that returns a value; the caller
  // goes on with whatever was printed.
  EXPECT_EQ(run.status, 0) << command.front() << ": " << run.err;
  std::vector<std::string> lines = support::lines_of(run.out);
  // For an empty line find_last_not_of gives npos, and npos + 1 wraps to 0, so the erase is still
  // in range.
  for (std::string& line : lines)
    line.erase(line.find_last_not_of('\r') + 1);
  return lines;
}

// With one key declared twice among 946 entries, the list would still count 946 but the set only
// 945.
TEST(Exports, CatalogueHas946UniqueKeys) {
  std::set<std::string> keys;
  for (const auto& e : catalogue::compiled())
    keys.emplace(e.key);
  EXPECT_EQ(catalogue::compiled().size(), 946u);
  EXPECT_EQ(keys.size(), 946u);
  EXPECT_EQ(keys, host_keys());
}

TEST(Exports, NativeLibraryExportsExactlyTheKeys) {
  std::set<std::string> exported;
  // a versioned name would show as KEY@@NODE and differ from every key
  for (const std::string& s : output_of({"nm", "-D", "--defined-only", ZEVIK_LIBRARY}))
    exported.insert(s.substr(s.rfind(' ') + 1));
  EXPECT_EQ(exported, host_keys());
}

// The suite owns one parse result, made before its first test and deleted after its last. Each
// test gets a fresh fixture whose image_ merely points into that result.
class Dll : public ::testing::Test {
protected:
  static void SetUpTestSuite() { read_ = new binary::Read<PeImage>(binary::read_pe(ZEVIK_DLL)); }
  static void TearDownTestSuite() { delete read_; }
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so the tests may use image_
    // without a null check.
    ASSERT_TRUE(*read_) << read_->why();
    image_ = &**read_;
  }
  static const binary::Read<PeImage>* read_;
  const PeImage* image_ = nullptr;
};
const binary::Read<PeImage>* Dll::read_ = nullptr;

TEST_F(Dll, IsAPe32PlusX64Dll) {
  EXPECT_EQ(image_->machine(), 0x8664);
  EXPECT_TRUE(image_->is_pe32_plus());
  EXPECT_TRUE(image_->characteristics() & 0x2000) << "not flagged as a DLL";
}

// A forwarded export only names a function in another DLL, so its name alone would pass the set
// comparison; hence the separate count.
TEST_F(Dll, ExportsExactlyTheKeysUnderItsOwnName) {
  EXPECT_EQ(image_->export_name(), "Zevik11_ET.dll");
  const std::vector<std::string> names = image_->export_names();
  EXPECT_EQ(names.size(), 946u);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), host_keys());
  EXPECT_EQ(image_->forwarded_exports(), 0u);
}

// As many addresses as names: no export is reachable by ordinal alone.
TEST_F(Dll, HasNoOrdinalOnlyExports) {
  std::string addresses, names;
  for (const std::string& line : output_of({"x86_64-w64-mingw32-objdump", "-p", ZEVIK_DLL})) {
    // the counts come first, the tables' addresses under the same names after them
    if (addresses.empty() && line.find("Export Address Table \t") != line.npos)
      addresses = line.substr(line.find_last_of(" \t") + 1);
    else if (names.empty() && line.find("[Name Pointer/Ordinal] Table\t") != line.npos)
      names = line.substr(line.find_last_of(" \t") + 1);
  }
  ASSERT_FALSE(addresses.empty()) << "objdump shows no export counts";
  // objdump prints these counts in hexadecimal, so 946 appears as 3b2.
  EXPECT_EQ(std::stoul(addresses, nullptr, 16), 946u);
  EXPECT_EQ(std::stoul(names, nullptr, 16), 946u);
}

// With no entry point and no TLS directory, the loader has neither a DllMain nor TLS callbacks to
// run.
TEST_F(Dll, ImportsNothingAndRunsNoCodeOfItsOwn) {
  EXPECT_EQ(image_->imported_dlls(), std::vector<std::string>{});
  EXPECT_EQ(image_->entry_point(), 0u);
  EXPECT_EQ(image_->directory_size(PeImage::kTls), 0u);
}

// Each flag is tested alone so that a failure names the missing one; high-entropy addresses also
// depend on the dynamic base.
TEST_F(Dll, IsHardenedAndStripped) {
  const std::uint16_t flags = image_->dll_characteristics();
  EXPECT_TRUE(flags & 0x0020) << "high-entropy VA";
  EXPECT_TRUE(flags & 0x0040) << "dynamic base (ASLR)";
  EXPECT_TRUE(flags & 0x0100) << "NX compatible";
  EXPECT_EQ(image_->symbol_count(), 0u);
  EXPECT_EQ(image_->directory_size(PeImage::kDebug), 0u);
}

// Two sample texts stand for the rest, one plain ASCII and one with a letter beyond it.
TEST_F(Dll, TextsSitInReadOnlyData) {
  for (std::u16string_view text : {std::u16string_view(u"Eesti/Estonian"),
                                   std::u16string_view(u"Kunstip\u00e4rane pintsel")}) {
    const PeImage::Section* s = image_->section_holding(text);
    ASSERT_NE(s, nullptr) << text::utf8(text);
    EXPECT_FALSE(s->flags & PeImage::kWritable) << s->name;
    EXPECT_FALSE(s->flags & PeImage::kExecutable) << s->name;
  }
}

} // namespace
