// On Windows a saved file is opened by its wide name and written in binary,
// so the bytes are those of the Linux tool.
#include <cstdio>

#include "lib/files/files.h"
#include "lib/files/saving.h"

namespace files {

void save(const std::filesystem::path& path, std::string_view bytes, const std::string& shown) {
  std::FILE* file = _wfopen(path.c_str(), L"wb");
  if (!file)
    throw WriteError("cannot write " + shown);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (std::fclose(file) != 0 || !written)
    throw WriteError("cannot write " + shown + ": the disk may be full");
}

} // namespace files
