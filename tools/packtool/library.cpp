/*
 * Opens a built pack and reads its texts by calling its exported functions. The constructor first
 * reads the export names from the file's bytes, without loading it, and loads the library only
 * when one of them is a catalogue key; text then resolves a key and calls it on a buffer of its
 * own. Each platform supplies its own exports_of, load, unload and resolve under the same
 * signatures, so the class below them is written once. Bad input surfaces as BadInput from the
 * constructor.
 */
#include "tools/packtool/library.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "tools/conventions/conventions.h"
#include "tools/packtool/elf_image.h"
#include "tools/packtool/pe_image.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace packtool {
namespace {

namespace fs = std::filesystem;

using TextEntry = char16_t* (*)(char16_t* buffer, std::uint32_t count);

// More than any text holds (the longest has 144 code units), so nothing is cut.
constexpr std::uint32_t kCount = 4096;

// Going through u8string makes the path read the bytes as UTF-8; on Windows a plain std::string
// would be taken in the system's code page.
fs::path path_of(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

// Plain ASCII ranges, so the locale has no say. GetTrDate passes; _init fails on its first
// character, and an empty name fails before front() is reached.
bool could_be_key(const std::string& name) {
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  return !name.empty() && letter(name.front()) &&
         std::all_of(name.begin(), name.end(),
                     [&](char c) { return letter(c) || (c >= '0' && c <= '9') || c == '_'; });
}

enum class Kind { Elf, Pe };

Kind kind_of(const std::string& path) {
  std::error_code ignored;
  const fs::path file = path_of(path);
  if (!fs::exists(file, ignored))
    throw BadInput("no such file: " + path);
  if (fs::is_directory(file, ignored))
    throw BadInput(path + " is a directory, not a library");
  // Zeroed first, so a file that is too short or cannot be opened matches neither signature and
  // ends in the last throw.
  char magic[4] = {};
  std::ifstream(file, std::ios::binary).read(magic, sizeof magic);
  if (magic[0] == '\x7f' && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F')
    return Kind::Elf;
  if (magic[0] == 'M' && magic[1] == 'Z')
    return Kind::Pe;
  throw BadInput(path + " is not a library: neither a Linux shared library nor a Windows DLL");
}

#if defined(_WIN32)

std::vector<std::string> exports_of(const std::string& path) {
  if (kind_of(path) == Kind::Elf)
    throw BadInput(path + " is a Linux library; packtool.exe reads Windows DLLs, "
                          "use packtool on Linux for it");
  const PeImage image(path_of(path));
  if (!image.valid())
    throw BadInput(path + " is not a library: " + image.error());
  if (image.machine() != 0x8664 || !image.is_pe32_plus())
    throw BadInput(path + " is not a 64-bit Windows DLL");
  if (!(image.characteristics() & 0x2000))
    throw BadInput(path + " is a Windows program, not a DLL");
  return image.export_names();
}

void* load(const std::string& path) {
  // by its full path, so the loader takes this file and no namesake on its search path
  const std::wstring full = fs::absolute(path_of(path)).make_preferred().wstring();
  if (HMODULE module = LoadLibraryW(full.c_str()))
    return module;
  throw BadInput("cannot load " + path + " (Windows error " + std::to_string(GetLastError()) + ")");
}

void unload(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }

TextEntry resolve(void* handle, const std::string& key) {
  return reinterpret_cast<TextEntry>(
      reinterpret_cast<void (*)()>(GetProcAddress(static_cast<HMODULE>(handle), key.c_str())));
}

#else

std::vector<std::string> exports_of(const std::string& path) {
  if (kind_of(path) == Kind::Pe)
    throw BadInput(path + " is a Windows DLL; this packtool reads Linux libraries, "
                          "use packtool.exe on Windows or under Wine for it");
  const ElfImage image(path_of(path));
  if (!image.valid())
    throw BadInput(path + " is not a library: " + image.error());
  if (image.type() != ElfImage::kSharedObject)
    throw BadInput(path + " is not a shared library");
  return image.exported_functions();
}

void* load(const std::string& path) {
  // by its full path: a bare name would send dlopen down the library search path
  const std::string full = fs::absolute(path_of(path)).string();
  // RTLD_NOW makes an unresolved symbol fail here, where it becomes a BadInput, and not in the
  // middle of a later call. RTLD_LOCAL keeps the pack's symbols out of the lookups of libraries
  // loaded afterwards.
  if (void* handle = dlopen(full.c_str(), RTLD_NOW | RTLD_LOCAL))
    return handle;
  throw BadInput("cannot load " + path + ": " + dlerror());
}

void unload(void* handle) { dlclose(handle); }

TextEntry resolve(void* handle, const std::string& key) {
  return reinterpret_cast<TextEntry>(dlsym(handle, key.c_str()));
}

#endif

} // namespace

Library::Library(const std::string& path) {
  for (std::string& name : exports_of(path))
    if (could_be_key(name))
      exports_.push_back(std::move(name));
  // Checked before loading: only a pack's code is ever run.
  const auto catalogue = conventions::catalogue();
  // One shared key is enough: a pack that lacks some of the catalogue still opens, and text
  // answers nothing for those.
  const bool pack = std::any_of(catalogue.begin(), catalogue.end(), [&](const auto& e) {
    return std::find(exports_.begin(), exports_.end(), e.key) != exports_.end();
  });
  if (!pack)
    throw BadInput(path + " exports none of the catalogue's keys: it is no language pack");
  // Last on purpose: an exception from a constructor skips the destructor, so nothing that can
  // throw may follow the load, or the handle would leak. It also means the destructor has a loaded
  // handle to release.
  handle_ = load(path);
}

Library::~Library() { unload(handle_); }

std::optional<std::u16string> Library::text(const std::string& key) const {
  const TextEntry entry = resolve(handle_, key);
  if (!entry)
    return std::nullopt;
  // The filler is not NUL, so the end found below is one the entry wrote itself. The buffer has
  // one unit more than the count the entry is told.
  std::u16string buffer(kCount + 1, u'\xFFFF');
  entry(buffer.data(), kCount);
  // "Ava" and its NUL give find 3 and a text of 3 units; a NUL at once gives an empty text, which
  // is not the same as no entry. Without a NUL, find returns npos and min cuts the result at 4096.
  return buffer.substr(0, std::min<std::size_t>(buffer.find(u'\0'), kCount));
}

} // namespace packtool
