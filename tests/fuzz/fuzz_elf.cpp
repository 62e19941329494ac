// Any bytes as a shared library: the reader gives the image or why not, and
// nothing reads outside them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "lib/binary/elf_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const binary::Read<binary::ElfImage> image =
      binary::read_elf(std::vector<unsigned char>(data, data + size));
  // a reason, and one line of it for the tool's standard error
  if (!image && (image.why().empty() || image.why().find('\n') != std::string::npos))
    __builtin_trap();
  return 0;
}
