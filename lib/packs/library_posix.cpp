// Opening a pack on Linux: its exports from the ELF file, its code by dlopen.
#include <dlfcn.h>
#include <link.h>

#include <filesystem>
#include <string_view>

#include "lib/binary/elf_image.h"
#include "lib/binary/image_file.h"
#include "lib/catalogue/finding.h"
#include "lib/files/files.h"
#include "lib/packs/child.h"
#include "lib/packs/loader.h"

namespace packs::loader {
namespace {

namespace fs = std::filesystem;
using catalogue::BadInput;
using files::path_of;

// The sanitizer a library was built with, from the runtime entries it calls
// (its imports, which the export list leaves out), when this tool lacks that
// runtime; null for none, or for one the tool's own build has loaded.
const char* missing_sanitizer(const fs::path& file) {
  static constexpr struct {
    std::string_view calls;
    const char* probe; // defined by the runtime
    const char* name;
  } kRuntimes[] = {
      {"__asan_init", "__asan_init", "AddressSanitizer"},
      {"__tsan_init", "__tsan_init", "ThreadSanitizer"},
      {"__msan_init", "__msan_init", "MemorySanitizer"},
      {"__ubsan_handle_", "__ubsan_handle_builtin_unreachable", "UndefinedBehaviorSanitizer"}};
  const auto bytes = binary::read_image_file(file);
  if (!bytes)
    return nullptr;
  const std::string_view all(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  for (const auto& runtime : kRuntimes)
    if (all.find(runtime.calls) != all.npos && !dlsym(RTLD_DEFAULT, runtime.probe))
      return runtime.name;
  return nullptr;
}

} // namespace

std::vector<std::string> exports_of(const std::string& path) {
  if (library_format(path) == binary::Format::Pe)
    throw BadInput(path + " is a Windows DLL; this packtool reads Linux libraries, "
                          "use packtool.exe on Windows or under Wine for it");
  const binary::Read<binary::ElfImage> image = binary::read_elf(path_of(path));
  if (!image)
    throw BadInput(path + " is not a library: " + image.why());
  if (image->type() != binary::ElfImage::kSharedObject)
    throw BadInput(path + " is not a shared library");
  return image->exported_functions();
}

void refuse_unrunnable(const std::string& path) {
  if (const char* sanitizer = missing_sanitizer(path_of(path)))
    throw BadInput(path + " is a pack built with " + sanitizer +
                   ", whose runtime this packtool lacks: use the pack of a plain build, or the "
                   "packtool of the same sanitizer build");
}

void* load(const std::string& path) {
  // by its full path: a bare name would send dlopen down the library search path
  const std::string full = fs::absolute(path_of(path)).string();
  if (void* handle = dlopen(full.c_str(), RTLD_NOW | RTLD_LOCAL))
    return handle;
  const char* why = dlerror();
  send_load_failed(why ? why : "dlopen gave no reason");
  return nullptr;
}

TextEntry resolve(void* handle, const std::string& key) {
  return reinterpret_cast<TextEntry>(dlsym(handle, key.c_str()));
}

bool own_code(void* handle, TextEntry entry) {
  // dlsym also searches the library's dependencies: the object that holds
  // the entry must be the one opened
  Dl_info info{};
  link_map* holder = nullptr;
  link_map* opened = nullptr;
  return dladdr1(reinterpret_cast<void*>(entry), &info, reinterpret_cast<void**>(&holder),
                 RTLD_DL_LINKMAP) != 0 &&
         dlinfo(handle, RTLD_DI_LINKMAP, &opened) == 0 && holder && holder == opened;
}

} // namespace packs::loader
