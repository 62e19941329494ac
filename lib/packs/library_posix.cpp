// Opening a pack on Linux: its exports from the ELF file, its code by dlopen.
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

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
  // The opened library's loaded segments, found once: dladdr would search
  // its symbol table for every entry, a cost that grows with the square of
  // a large pack's keys. dlsym also searches the library's dependencies, so
  // the entry must lie in the segments of the one opened.
  static void* spanned = nullptr;
  static std::vector<std::pair<std::uintptr_t, std::uintptr_t>> spans;
  if (spanned != handle) {
    spanned = handle;
    spans.clear();
    link_map* opened = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &opened) != 0 || !opened)
      return false;
    struct Search {
      const link_map* opened;
      std::vector<std::pair<std::uintptr_t, std::uintptr_t>>* spans;
    } search{opened, &spans};
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
          const Search& s = *static_cast<Search*>(data);
          if (info->dlpi_addr != s.opened->l_addr || !info->dlpi_name || !s.opened->l_name ||
              std::string_view(info->dlpi_name) != s.opened->l_name)
            return 0;
          for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i)
            if (const ElfW(Phdr)& p = info->dlpi_phdr[i]; p.p_type == PT_LOAD)
              s.spans->emplace_back(info->dlpi_addr + p.p_vaddr,
                                    info->dlpi_addr + p.p_vaddr + p.p_memsz);
          return 1;
        },
        &search);
  }
  const auto at = reinterpret_cast<std::uintptr_t>(entry);
  return std::any_of(spans.begin(), spans.end(),
                     [&](const auto& span) { return at >= span.first && at < span.second; });
}

} // namespace packs::loader
