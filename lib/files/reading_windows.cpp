// Reading on Windows, through the C++ library's streams.
#include <algorithm>
#include <fstream>

#include "lib/files/reading.h"

namespace files::reading {

std::optional<std::string> read_regular(const std::filesystem::path& path,
                                        std::uintmax_t listed_limit, std::size_t most,
                                        Refusal& refusal) {
  if (!regular(path, refusal))
    return std::nullopt;
  std::error_code failed;
  const std::uintmax_t size = std::filesystem::file_size(path, failed);
  if (failed)
    return refuse(refusal, Refusal::kFailed, failed.message());
  if (size > listed_limit)
    return too_large(refusal, size, listed_limit);
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return refuse(refusal, Refusal::kFailed, "it cannot be opened");
  // no more room than the file lists: `most` may be a limit of 64 MiB
  std::string bytes(static_cast<std::size_t>(std::min<std::uintmax_t>(size, most)), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (in.bad())
    return refuse(refusal, Refusal::kFailed, "it cannot be read");
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

} // namespace files::reading
