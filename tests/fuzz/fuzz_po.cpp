// Any bytes as a PO file for packtool import, into a scratch copy of the
// pack's sources: refused in one line, or imported; nothing reads outside the
// bytes, and libgettextpo's errors never end the process.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "lib/catalogue/finding.h"
#include "lib/po/po.h"

namespace {

namespace fs = std::filesystem;

fs::path repository, po_file;

// What import reads of a repository: the tables, the identity entries and the host's keys.
void copy_sources() {
  const fs::path from = ZEVIK_SOURCE_DIR;
  for (const char* folder : {"catalogue", "entry"})
    fs::copy(from / folder, repository / folder,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::copy_file(from / "Zevik11_ET.def", repository / "Zevik11_ET.def",
                fs::copy_options::overwrite_existing);
}

} // namespace

// libgettextpo keeps a few bytes of what it reads for good (58 bytes in two
// allocations for a file of three entries); they are the library's, not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libgettextpo.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  repository = fs::temp_directory_path() / ("fuzz_po_" + std::to_string(getpid()));
  fs::create_directories(repository);
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(repository, ignored);
  });
  copy_sources();
  po_file = repository / "fuzzed.po";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::ofstream(po_file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
  try {
    // a change is written to the tables: put them back, so every input meets the same sources
    if (po::import_catalogue(po_file, "fuzzed.po", repository).changed)
      copy_sources();
  } catch (const catalogue::BadInput& e) {
    const std::string why = e.what();
    if (why.empty() || why.find('\n') != std::string::npos)
      __builtin_trap();
  }
  return 0;
}
