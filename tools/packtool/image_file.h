// A library read whole from disk for the readers, refused by its size before a
// byte of it is read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

// Far above any pack (the DLL is 72 KiB), far below what reading would cost.
inline constexpr std::uintmax_t kMaxImageFileSize = std::uintmax_t{64} << 20;

// The whole of `path`, or nothing and `error` saying why.
inline std::optional<std::vector<unsigned char>> read_image_file(const std::filesystem::path& path,
                                                                 std::string& error) {
  std::error_code failed;
  const std::uintmax_t size = std::filesystem::file_size(path, failed);
  if (failed) {
    error = "it cannot be read (" + failed.message() + ")";
    return std::nullopt;
  }
  if (size > kMaxImageFileSize) {
    error = "at " + std::to_string(size) + " bytes it is too large to be a pack (at most " +
            std::to_string(kMaxImageFileSize >> 20) + " MiB)";
    return std::nullopt;
  }
  std::vector<unsigned char> bytes(size);
  std::ifstream in(path, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size))) {
    error = "it cannot be read in full";
    return std::nullopt;
  }
  return bytes;
}
