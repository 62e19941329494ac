// Any bytes as a DLL: the reader gives the image or why not, and reads
// nothing outside them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "lib/binary/pe_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const binary::Read<binary::PeImage> image =
      binary::read_pe(std::vector<unsigned char>(data, data + size));
  // a reason, and one line of it for the tool's standard error
  if (!image) {
    if (image.why().empty() || image.why().find('\n') != std::string::npos)
      __builtin_trap();
    return 0;
  }
  using binary::PeImage;
  for (int d : {PeImage::kExport, PeImage::kImport, PeImage::kDebug, PeImage::kTls})
    static_cast<void>(image->directory_size(d) + image->directory_rva(d));
  static_cast<void>(image->section_holding(u"Eesti"));
  return 0;
}
