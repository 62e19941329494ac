// A library read whole, as the readers take it.
#include "lib/binary/image_file.h"

#include "lib/files/files.h"

std::optional<std::vector<unsigned char>> read_image_file(const std::filesystem::path& path,
                                                          std::string& error) {
  files::Refusal refusal;
  const std::optional<std::string> bytes = files::read_file(path, kMaxImageFileSize, refusal);
  if (bytes)
    return std::vector<unsigned char>(bytes->begin(), bytes->end());
  if (refusal.kind == files::Refusal::kTooLarge)
    error = "at " + std::to_string(refusal.size) + " bytes it is too large to be a pack (at most " +
            std::to_string(kMaxImageFileSize >> 20) + " MiB)";
  else
    error = "it cannot be read (" + refusal.why + ")";
  return std::nullopt;
}
