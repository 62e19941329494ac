// A library read whole, as the readers take it, and its format.
#include "lib/binary/image_file.h"

#include "lib/files/files.h"

namespace binary {

// Tells a file's format from its opening bytes and loads whole files for the readers, turning a
// failed read into a one-line reason.
Format format_of(std::string_view head) {
  // The literal is split because a hex escape takes in every hex digit after it, and E is one.
  if (head.starts_with("\x7f"
                       "ELF"))
    return Format::Elf;
  if (head.starts_with("MZ"))
    return Format::Pe;
  return Format::Other;
}

Read<std::vector<unsigned char>> read_image_file(const std::filesystem::path& path) {
  files::Refusal refusal;
  const std::optional<std::string> bytes = files::read_file(path, kMaxImageFileSize, refusal);
  if (bytes)
    return std::vector<unsigned char>(bytes->begin(), bytes->end());
  if (refusal.kind == files::Refusal::kTooLarge)
    return Read<std::vector<unsigned char>>::refused(
        "at " + std::to_string(refusal.size) + " bytes it is too large to be a pack (at most " +
        std::to_string(kMaxImageFileSize >> 20) + " MiB)");
  return Read<std::vector<unsigned char>>::refused("it cannot be read (" + refusal.why + ")");
}

} // namespace binary
