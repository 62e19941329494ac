// A small host for the DLL under the Windows loader: loads it by name,
// resolves every key, and calls each entry through the Windows x64
// convention over the same sweep of counts as the native tests.
#include <windows.h>

#include <cstdio>
#include <string>

#include "tests/sweep.h"
#include "tools/conventions/conventions.h"

namespace {

using TextEntry = char16_t*(__cdecl*)(char16_t*, std::uint32_t);
using WideTextEntry = char16_t*(__cdecl*)(char16_t*, std::uint64_t);

int passed = 0, failed = 0;

void expect(bool ok, const std::string& what) {
  if (ok) {
    ++passed;
  } else {
    ++failed;
    std::printf("FAILED: %s\n", what.c_str());
  }
}

// One case per entry: every count, plain and with garbage in the upper half,
// and the last-error value left as it was.
void sweep_entry(HMODULE pack, const conventions::Entry& e) {
  const std::string key(e.key);
  auto entry =
      reinterpret_cast<TextEntry>(reinterpret_cast<void (*)()>(GetProcAddress(pack, key.c_str())));
  if (!entry)
    return expect(false, key + ": GetProcAddress found nothing");
  auto wide = reinterpret_cast<WideTextEntry>(reinterpret_cast<void (*)()>(entry));
  std::string fault;
  for (std::uint32_t count : sweep::counts_for(e.text.size())) {
    SetLastError(0xBEEF);
    fault = sweep::copy_fault(
        e.text, count, [&](char16_t* b, std::uint32_t n) { return wide(b, sweep::kGarbage | n); });
    if (fault.empty())
      fault = sweep::copy_fault(e.text, count, entry);
    if (fault.empty() && GetLastError() != 0xBEEF)
      fault = "the last-error value changed";
    if (!fault.empty()) {
      fault += " at count " + std::to_string(count);
      break;
    }
  }
  expect(fault.empty(), key + ": " + fault);
}

} // namespace

int main() {
  HMODULE pack = LoadLibraryW(L"Zevik11_ET.dll");
  expect(pack != nullptr, "LoadLibraryW(Zevik11_ET.dll)");
  if (!pack) {
    std::printf("0 passed, 1 failed\n");
    return 1;
  }
  for (const conventions::Entry& e : conventions::catalogue())
    sweep_entry(pack, e);
  for (const char* key : {"GetTrLblBatchSuccess", "gettrcode", "GetTrStaFlagRGB", "_GetTrCode"})
    expect(GetProcAddress(pack, key) == nullptr, std::string(key) + " should not resolve");
  expect(FreeLibrary(pack) != 0, "FreeLibrary");
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed ? 1 : 0;
}
