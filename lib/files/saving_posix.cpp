// On Linux a saved file is the tool's output as any Unix tool writes it.
#include "lib/files/replacing.h"
#include "lib/files/saving.h"

namespace files {

void save(const std::filesystem::path& path, std::string_view bytes, const std::string& shown) {
  write_output(path, bytes, shown);
}

} // namespace files
