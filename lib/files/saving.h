// One file of output written whole on either platform: what a subcommand
// with -o writes that both tools have.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace files {

// `bytes` written to `path`: on Linux as write_output writes it (a regular
// file replaced whole), on Windows created or truncated and written. Throws
// WriteError naming `shown`.
void save(const std::filesystem::path& path, std::string_view bytes, const std::string& shown);

} // namespace files
