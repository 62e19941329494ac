// Opening a pack on Windows: its exports from the PE file, its code by
// LoadLibraryW.
#include <windows.h>

#include <filesystem>

#include "lib/binary/pe_image.h"
#include "lib/catalogue/finding.h"
#include "lib/files/files.h"
#include "lib/packs/child.h"
#include "lib/packs/loader.h"

namespace packs::loader {
namespace {

namespace fs = std::filesystem;
using catalogue::BadInput;
using files::path_of;

// A path the system is to take as written: one that starts \\?\ (no parsing
// at all) or \\.\ (the device namespace); making it absolute would mangle it.
bool taken_as_written(const std::string& path) {
  return path.size() >= 4 && (path[0] == '\\' || path[0] == '/') &&
         (path[1] == '\\' || path[1] == '/') && (path[2] == '?' || path[2] == '.') &&
         (path[3] == '\\' || path[3] == '/');
}

} // namespace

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
  // a forwarder runs another module's code: refused from the file, before anything is loaded
  if (const std::size_t forwarded = image->forwarded_exports())
    throw BadInput(path + ": the pack forwards " + std::to_string(forwarded) +
                   (forwarded == 1 ? " export" : " exports") +
                   " to another module, which no pack of its own does; nothing was loaded");
  return image->export_names();
}

void refuse_unrunnable(const std::string&) {}

void* load(const std::string& path) {
  // by its full path, so the loader takes this file and no namesake on its search path
  const std::wstring full = taken_as_written(path)
                                ? path_of(path).wstring()
                                : fs::absolute(path_of(path)).make_preferred().wstring();
  if (HMODULE module = LoadLibraryW(full.c_str()))
    return module;
  send_load_failed("Windows error " + std::to_string(GetLastError()));
  return nullptr;
}

TextEntry resolve(void* handle, const std::string& key) {
  return reinterpret_cast<TextEntry>(
      reinterpret_cast<void (*)()>(GetProcAddress(static_cast<HMODULE>(handle), key.c_str())));
}

bool own_code(void* handle, TextEntry entry) {
  // a forwarder's address lies in the module it forwards to
  HMODULE holder = nullptr;
  return GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(entry), &holder) &&
         holder == static_cast<HMODULE>(handle);
}

} // namespace packs::loader
