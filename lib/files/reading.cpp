// Whole files and heads, refused in one wording on both platforms.
#include "lib/files/reading.h"

#include <limits>

namespace files {

namespace fs = std::filesystem;

namespace reading {

std::optional<std::string> refuse(Refusal& refusal, Refusal::Kind kind, std::string why) {
  refusal.kind = kind;
  refusal.why = std::move(why);
  return std::nullopt;
}

bool regular(const fs::path& path, Refusal& refusal) {
  std::error_code failed;
  const fs::file_status status = fs::status(path, failed);
  if (status.type() == fs::file_type::not_found)
    return refuse(refusal, Refusal::kMissing, "no such file"), false;
  if (failed == std::errc::too_many_symbolic_link_levels)
    return refuse(refusal, Refusal::kFailed, "its symbolic links form a loop"), false;
  if (failed)
    return refuse(refusal, Refusal::kFailed, failed.message()), false;
  if (status.type() != fs::file_type::regular)
    return refuse(refusal, Refusal::kNotRegular,
                  "it is " + kind_of(status.type()) + ", not a file"),
           false;
  return true;
}

std::optional<std::string> too_large(Refusal& refusal, std::uintmax_t size, std::uintmax_t limit) {
  refusal.size = size;
  return refuse(refusal, Refusal::kTooLarge,
                "it is larger than " + std::to_string(limit) + " bytes");
}

} // namespace reading

std::string not_read(const std::string& shown, const Refusal& refusal) {
  return "cannot read " + shown + ": " + refusal.why;
}

std::optional<std::string> read_head(const fs::path& path, std::size_t count, Refusal& refusal) {
  return reading::read_regular(path, std::numeric_limits<std::uintmax_t>::max(), count, refusal);
}

std::optional<std::string> read_file(const fs::path& path, std::uintmax_t limit, Refusal& refusal) {
  // a file that grows while it is read (or a /proc file, which lists no size)
  // is held to the limit too: one byte past it is enough to refuse it
  std::optional<std::string> read =
      reading::read_regular(path, limit, static_cast<std::size_t>(limit) + 1, refusal);
  if (read && read->size() > limit)
    return reading::too_large(refusal, read->size(), limit);
  return read;
}

} // namespace files
