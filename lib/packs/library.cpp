// Opening a built pack: what kind of file it is, its exports, and its texts
// from the child that runs its code.
#include "lib/packs/library.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "lib/binary/elf_image.h"
#include "lib/binary/image_file.h"
#include "lib/binary/pe_image.h"
#include "lib/catalogue/entry.h"
#include "lib/catalogue/finding.h"
#include "lib/catalogue/host_keys.h"
#include "lib/files/files.h"
#include "lib/packs/child.h"
#include "lib/packs/protocol.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace packs {
namespace {

namespace fs = std::filesystem;
using catalogue::BadInput;
using files::path_of;

using zevik::TextEntry;

// The format of the file at `path`, a library of either platform.
binary::Format library_format(const std::string& path) {
  std::error_code failed;
  const fs::path file = path_of(path);
  const fs::file_status status = fs::status(file, failed);
  if (failed == std::errc::too_many_symbolic_link_levels)
    throw BadInput(path + " cannot be opened: its symbolic links form a loop");
  if (status.type() == fs::file_type::not_found)
    throw BadInput("no such file: " + path);
  if (failed)
    throw BadInput("cannot read " + path + ": " + failed.message());
  // a pipe or a device is refused before it is opened: reading one might never end
  files::Refusal refusal;
  const std::optional<std::string> head = files::read_head(file, 4, refusal);
  if (!head)
    throw BadInput(files::not_read(path, refusal));
  const binary::Format format = binary::format_of(*head);
  if (format != binary::Format::Other)
    return format;
  throw BadInput(path + " is not a library: neither a Linux shared library nor a Windows DLL");
}

#if defined(_WIN32)

std::vector<std::string> exports_of(const std::string& path) {
  if (library_format(path) == binary::Format::Elf)
    throw BadInput(path + " is a Linux library; packtool.exe reads Windows DLLs, "
                          "use packtool on Linux for it");
  const binary::Read<binary::PeImage> image = binary::read_pe(path_of(path));
  if (!image)
    throw BadInput(path + " is not a library: " + image.why());
  if (image->machine() != 0x8664 || !image->is_pe32_plus())
    throw BadInput(path + " is not a 64-bit Windows DLL");
  if (!(image->characteristics() & 0x2000))
    throw BadInput(path + " is a Windows program, not a DLL");
  return image->export_names();
}

// Null, after sending why, when the pack cannot be loaded.
void* load(const std::string& path) {
  // by its full path, so the loader takes this file and no namesake on its search path
  const std::wstring full = fs::absolute(path_of(path)).make_preferred().wstring();
  if (HMODULE module = LoadLibraryW(full.c_str()))
    return module;
  send_load_failed("Windows error " + std::to_string(GetLastError()));
  return nullptr;
}

TextEntry resolve(void* handle, const std::string& key) {
  return reinterpret_cast<TextEntry>(
      reinterpret_cast<void (*)()>(GetProcAddress(static_cast<HMODULE>(handle), key.c_str())));
}

#else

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

// Null, after sending why, when the pack cannot be loaded.
void* load(const std::string& path) {
  // by its full path: a bare name would send dlopen down the library search path
  const std::string full = fs::absolute(path_of(path)).string();
  if (void* handle = dlopen(full.c_str(), RTLD_NOW | RTLD_LOCAL))
    return handle;
  send_load_failed(dlerror());
  return nullptr;
}

TextEntry resolve(void* handle, const std::string& key) {
  return reinterpret_cast<TextEntry>(dlsym(handle, key.c_str()));
}

#endif

// The keys worth asking for: the catalogue's, then those only the file lists.
std::vector<std::string> keys_of(const std::vector<std::string>& exports) {
  std::vector<std::string> keys;
  for (const catalogue::Entry& e : catalogue::compiled())
    keys.emplace_back(e.key);
  for (const std::string& name : exports)
    if (std::find(keys.begin(), keys.end(), name) == keys.end())
      keys.push_back(name);
  return keys;
}

// The file's exports that could be keys; refuses a file that holds no pack.
std::vector<std::string> checked_exports(const std::string& path) {
  std::vector<std::string> exports;
  for (std::string& name : exports_of(path))
    if (catalogue::is_key(name))
      exports.push_back(std::move(name));
  // Checked before loading: only a pack's code is ever run.
  const auto compiled = catalogue::compiled();
  const bool pack = std::any_of(compiled.begin(), compiled.end(), [&](const auto& e) {
    return std::find(exports.begin(), exports.end(), e.key) != exports.end();
  });
  if (!pack)
    throw BadInput(path + " exports none of the catalogue's keys: it is no language pack");
#if !defined(_WIN32)
  if (const char* sanitizer = missing_sanitizer(path_of(path)))
    throw BadInput(path + " is a pack built with " + sanitizer +
                   ", whose runtime this packtool lacks: use the pack of a plain build, or the "
                   "packtool of the same sanitizer build");
#endif
  return exports;
}

} // namespace

void serve(const std::string& path, const std::vector<std::string>& keys) {
  void* handle = load(path);
  if (!handle)
    return;
  send_loaded();
  // the count, its zero, and canaries past them: a unit the entry writes there
  // is past what the host provides
  constexpr std::size_t kCanaries = 64;
  constexpr char16_t kCanary = u'\xFFFF';
  std::u16string buffer(kMaxUnits + 1 + kCanaries, kCanary);
  for (const std::string& key : keys) {
    const TextEntry entry = resolve(handle, key);
    if (!entry) {
      send_text(key, nullptr, 0);
      continue;
    }
    std::fill(buffer.begin(), buffer.end(), kCanary);
    entry(buffer.data(), kMaxUnits);
    const std::size_t zero = buffer.find(u'\0');
    const std::size_t after = zero > kMaxUnits ? zero : buffer.find_first_not_of(kCanary, zero + 1);
    if (zero > kMaxUnits || after != buffer.npos) {
      send_broken(key, zero > kMaxUnits    ? Broken::NoZero
                       : after > kMaxUnits ? Broken::PastTheCount
                                           : Broken::PastTheZero);
      return;
    }
    send_text(key, buffer.data(), static_cast<std::uint32_t>(zero));
  }
  send_done();
  // never unloaded: the child ends here, and a damaged pack's clean-up code is not run
}

#if defined(_WIN32)
int serve_as_child(const std::string& path) {
  quiet_child();
  try {
    serve(path, keys_of(checked_exports(path)));
  } catch (const std::exception& e) {
    send_load_failed(e.what());
  }
  return 0;
}
#endif

Library::Library(const std::string& path)
    : exports_(checked_exports(path)), texts_(texts_from_child(path, keys_of(exports_))) {}

std::optional<std::u16string> Library::text(const std::string& key) const {
  const auto found = texts_.find(key);
  if (found == texts_.end())
    return std::nullopt;
  return found->second;
}

} // namespace packs
