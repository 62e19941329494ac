// Reads the DLL's version resource back as Windows shows it, with the version
// API, and holds it against the version the pack yields and the licence.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lib/catalogue/entry.h"
#include "lib/text/utf.h"
#include "tests/windows/expect.h"

namespace {

using expect::failed;
using expect::passed;
using expect::that;

std::u16string catalogue_text(std::string_view key) {
  for (const catalogue::Entry& e : catalogue::compiled())
    if (e.key == key)
      return std::u16string(e.text);
  return u"";
}

// A value of the resource, or nothing when it lacks it.
const void* value(std::vector<char>& info, const wchar_t* path, UINT& size) {
  void* data = nullptr;
  return VerQueryValueW(info.data(), path, &data, &size) && size ? data : nullptr;
}

std::wstring string_value(std::vector<char>& info, const wchar_t* name) {
  UINT size = 0;
  const std::wstring path = std::wstring(L"\\StringFileInfo\\042504B0\\") + name;
  const auto* text = static_cast<const wchar_t*>(value(info, path.c_str(), size));
  return text ? std::wstring(text) : L"<none>";
}

// The licence's copyright line, or a marker when the file has none.
std::wstring copyright_line(const wchar_t* path) {
  std::ifstream in{std::filesystem::path(path)};
  std::string line;
  while (std::getline(in, line))
    if (line.starts_with("Copyright "))
      return std::wstring(line.begin(), line.end()); // the line is ASCII
  return L"<no copyright line in the licence>";
}

// The languages the version resource is filed under, as the loader finds
// them; Explorer looks for the user's language first.
std::vector<LANGID> resource_languages(const wchar_t* dll) {
  std::vector<LANGID> languages;
  HMODULE module = LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module)
    return languages;
  EnumResourceLanguagesW(
      module, MAKEINTRESOURCEW(16), MAKEINTRESOURCEW(1),
      [](HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR found) -> BOOL {
        reinterpret_cast<std::vector<LANGID>*>(found)->push_back(language);
        return TRUE;
      },
      reinterpret_cast<LONG_PTR>(&languages));
  FreeLibrary(module);
  return languages;
}

// For the messages: the resource's strings here are ASCII.
std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// A string of the resource against what it must be, both in the message.
void string_is(std::vector<char>& info, const wchar_t* name, const std::wstring& expected) {
  const std::wstring got = string_value(info, name);
  that(got == expected,
       narrow(name) + " is \"" + narrow(got) + "\", not \"" + narrow(expected) + "\"");
}

} // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::printf("usage: version_check PATH\\Zevik11_ET.dll PATH\\LICENSE\n");
    return 2;
  }
  DWORD ignored = 0;
  std::vector<char> info(GetFileVersionInfoSizeW(argv[1], &ignored));
  that(!info.empty() && GetFileVersionInfoW(argv[1], 0, info.size(), info.data()),
       "the DLL has a version resource");
  if (info.empty()) {
    std::printf("%d passed, %d failed\n", passed, failed);
    return 1;
  }

  // "1.5" becomes 1,5,0,0
  const std::u16string version = catalogue_text("GetTrVersion");
  const std::size_t point = version.find(u'.');
  const DWORD major = std::stoul(text::utf8(version.substr(0, point)));
  const DWORD minor = std::stoul(text::utf8(version.substr(point + 1)));
  const DWORD high = major << 16 | minor;

  UINT size = 0;
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value(info, L"\\", size));
  that(fixed && fixed->dwSignature == 0xFEEF04BD, "fixed file info");
  if (fixed) {
    that(fixed->dwFileVersionMS == high && fixed->dwFileVersionLS == 0,
         "file version is " + text::utf8(version) + ".0.0");
    that(fixed->dwProductVersionMS == high && fixed->dwProductVersionLS == 0,
         "product version is " + text::utf8(version) + ".0.0");
    that(fixed->dwFileType == VFT_DLL, "file type is a DLL");
  }

  const auto* translation =
      static_cast<const WORD*>(value(info, L"\\VarFileInfo\\Translation", size));
  that(translation && size == 4 && translation[0] == 0x0425 && translation[1] == 1200,
       "translation is Estonian (0x0425) in Unicode (1200)");

  const std::vector<LANGID> languages = resource_languages(argv[1]);
  std::string filed;
  for (const LANGID language : languages) {
    char hex[16];
    std::snprintf(hex, sizeof hex, " 0x%04X", language);
    filed += hex;
  }
  that(languages == std::vector<LANGID>{0x0425},
       "the resource is filed under Estonian (0x0425) alone, not under" +
           (filed.empty() ? std::string(" none") : filed));

  // the strings as the fixed part: "1.5.0.0"
  const std::wstring wide_version = std::wstring(version.begin(), version.end()) + L".0.0";
  string_is(info, L"OriginalFilename", L"Zevik11_ET.dll");
  string_is(info, L"FileVersion", wide_version);
  string_is(info, L"ProductVersion", wide_version);
  string_is(info, L"LegalCopyright", copyright_line(argv[2]));
  string_is(info, L"FileDescription", L"Tarnavo'i eesti keele pakett");
  string_is(info, L"ProductName", L"Tarnavo'i eesti keele pakett");

  std::printf("%d passed, %d failed\n", passed, failed);
  return failed ? 1 : 0;
}
