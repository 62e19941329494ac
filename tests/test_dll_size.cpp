// The DLL's size budget: its size after the last trim with a small margin, so
// that growth shows here rather than going unnoticed.
#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(DllSize, StaysWithin70656Bytes) {
  EXPECT_LE(std::filesystem::file_size(ZEVIK_DLL), 70'656u); // 70,144 bytes + 512
}

} // namespace
