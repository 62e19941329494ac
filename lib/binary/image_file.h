// A library read whole from disk for the readers, refused by its size before a
// byte of it is kept.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Far above any pack (the DLL is 72 KiB), far below what reading would cost.
inline constexpr std::uintmax_t kMaxImageFileSize = std::uintmax_t{64} << 20;

// The whole of `path`, or nothing and `error` saying why.
std::optional<std::vector<unsigned char>> read_image_file(const std::filesystem::path& path,
                                                          std::string& error);
