// What the two platforms' readers share; not for use outside lib/files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "lib/files/files.h"

namespace files::reading {

// Nothing, with `kind` and `why` kept in `refusal`.
std::optional<std::string> refuse(Refusal& refusal, Refusal::Kind kind, std::string why);

// Refuses, before anything is opened, what is not a regular file.
bool regular(const std::filesystem::path& path, Refusal& refusal);

// Up to `most` bytes of the regular file at `path`, refused as too large
// before a byte is read when the size it lists is over `listed_limit`. The
// one platform step of reading.
std::optional<std::string> read_regular(const std::filesystem::path& path,
                                        std::uintmax_t listed_limit, std::size_t most,
                                        Refusal& refusal);

// The refusal of a file of `size` bytes, over `limit`.
std::optional<std::string> too_large(Refusal& refusal, std::uintmax_t size, std::uintmax_t limit);

} // namespace files::reading
