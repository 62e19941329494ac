// The DLL's size budget: every text and export with room to spare.
#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(DllSize, StaysUnder80KiB) { EXPECT_LT(std::filesystem::file_size(ZEVIK_DLL), 80u * 1024); }

} // namespace
