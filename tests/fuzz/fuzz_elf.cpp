// Any bytes as a shared library: the reader says valid or why not, and
// nothing reads outside them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "lib/binary/elf_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ElfImage image(std::vector<unsigned char>(data, data + size));
  // a reason, and one line of it for the tool's standard error
  if (!image.valid() && (image.error().empty() || image.error().find('\n') != std::string::npos))
    __builtin_trap();
  return 0;
}
