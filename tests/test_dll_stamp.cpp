// The Windows files carry no link time: the same sources give the same bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "lib/binary/pe_image.h"

namespace {

// The COFF header's TimeDateStamp, 8 bytes after the PE signature.
std::uint32_t time_date_stamp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<unsigned char> bytes(std::istreambuf_iterator<char>(in), {});
  std::uint32_t pe = 0, stamp = 0;
  if (bytes.size() >= 0x40)
    std::memcpy(&pe, &bytes[0x3C], 4);
  if (std::uint64_t{pe} + 12 > bytes.size())
    return ~0u;
  std::memcpy(&stamp, &bytes[pe + 8], 4);
  return stamp;
}

TEST(DllStamp, TheDllAndTheToolCarryNoTimeDateStamp) {
  const std::filesystem::path dll = ZEVIK_DLL;
  for (const auto& file : {dll, dll.parent_path() / "packtool.exe"}) {
    ASSERT_TRUE(binary::read_pe(file)) << file;
    EXPECT_EQ(time_date_stamp(file), 0u) << file;
  }
}

} // namespace
