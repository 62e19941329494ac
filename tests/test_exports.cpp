// Both artefacts export exactly the catalogue's keys and nothing else.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "tools/conventions/conventions.h"
#include "tools/packtool/pe_image.h"

namespace {

std::set<std::string> catalogue_keys() {
  std::set<std::string> keys;
  for (const auto& e : conventions::catalogue())
    keys.emplace(e.key);
  return keys;
}

TEST(Exports, CatalogueHas946UniqueKeys) {
  EXPECT_EQ(conventions::catalogue().size(), 946u);
  EXPECT_EQ(catalogue_keys().size(), 946u);
}

TEST(Exports, NativeLibraryExportsExactlyTheKeys) {
  const std::string command = std::string("nm -D --defined-only '") + ZEVIK_LIBRARY + "'";
  FILE* nm = popen(command.c_str(), "r");
  ASSERT_NE(nm, nullptr);
  std::set<std::string> exported;
  char line[512];
  while (std::fgets(line, sizeof line, nm)) {
    std::string s(line);
    s.erase(s.find_last_not_of("\r\n") + 1);
    exported.insert(s.substr(s.rfind(' ') + 1));
  }
  ASSERT_EQ(pclose(nm), 0);
  EXPECT_EQ(exported, catalogue_keys());
}

class Dll : public ::testing::Test {
protected:
  static void SetUpTestSuite() { image_ = new PeImage(ZEVIK_DLL); }
  static void TearDownTestSuite() { delete image_; }
  static const PeImage* image_;
};
const PeImage* Dll::image_ = nullptr;

TEST_F(Dll, IsAPe32PlusX64Dll) {
  ASSERT_TRUE(image_->valid()) << image_->error();
  EXPECT_EQ(image_->machine(), 0x8664);
  EXPECT_TRUE(image_->is_pe32_plus());
  EXPECT_TRUE(image_->characteristics() & 0x2000) << "not flagged as a DLL";
}

TEST_F(Dll, ExportsExactlyTheKeysUnderItsOwnName) {
  ASSERT_TRUE(image_->valid()) << image_->error();
  EXPECT_EQ(image_->export_name(), "Zevik11_ET.dll");
  const std::vector<std::string> names = image_->export_names();
  EXPECT_EQ(names.size(), 946u);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), catalogue_keys());
  EXPECT_EQ(image_->forwarded_exports(), 0u);
}

TEST_F(Dll, ImportsNothingAndRunsNoCodeOfItsOwn) {
  ASSERT_TRUE(image_->valid()) << image_->error();
  EXPECT_EQ(image_->imported_dlls(), std::vector<std::string>{});
  EXPECT_EQ(image_->entry_point(), 0u);
  EXPECT_EQ(image_->directory_size(PeImage::kTls), 0u);
}

TEST_F(Dll, IsHardenedAndStripped) {
  ASSERT_TRUE(image_->valid()) << image_->error();
  const std::uint16_t flags = image_->dll_characteristics();
  EXPECT_TRUE(flags & 0x0020) << "high-entropy VA";
  EXPECT_TRUE(flags & 0x0040) << "dynamic base (ASLR)";
  EXPECT_TRUE(flags & 0x0100) << "NX compatible";
  EXPECT_EQ(image_->symbol_count(), 0u);
  EXPECT_EQ(image_->directory_size(PeImage::kDebug), 0u);
}

TEST_F(Dll, TextsSitInReadOnlyData) {
  ASSERT_TRUE(image_->valid()) << image_->error();
  for (std::u16string_view text : {std::u16string_view(u"Eesti/Estonian"),
                                   std::u16string_view(u"Kunstip\u00e4rane pintsel")}) {
    const PeImage::Section* s = image_->section_holding(text);
    ASSERT_NE(s, nullptr) << conventions::to_utf8(text);
    EXPECT_FALSE(s->flags & PeImage::kWritable) << s->name;
    EXPECT_FALSE(s->flags & PeImage::kExecutable) << s->name;
  }
}

} // namespace
