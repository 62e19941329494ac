// A small host for the DLL under the Windows loader: loads it by name,
// resolves every key, and calls each entry through the Windows x64
// convention. Three runs, one a CTest test each:
//   host_test          the same sweep of counts as the native tests
//   host_test threads  every entry from many threads of its own at once
//   host_test reload   a thousand cycles of LoadLibraryW, calls, FreeLibrary
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "lib/catalogue/entry.h"
#include "tests/support/concurrent.h"
#include "tests/support/sweep.h"
#include "tests/windows/expect.h"

namespace {

using zevik::TextEntry;
using WideTextEntry = char16_t*(__cdecl*)(char16_t*, std::uint64_t);

using expect::failed;
using expect::passed;
using expect::that;

// One case per entry: every count, plain and with garbage in the upper half,
// and the last-error value left as it was.
void sweep_entry(HMODULE pack, const catalogue::Entry& e) {
  const std::string key(e.key);
  auto entry =
      reinterpret_cast<TextEntry>(reinterpret_cast<void (*)()>(GetProcAddress(pack, key.c_str())));
  if (!entry)
    return that(false, key + ": GetProcAddress found nothing");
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
  that(fault.empty(), key + ": " + fault);
}

TextEntry resolve(HMODULE pack, const std::string& key) {
  return reinterpret_cast<TextEntry>(
      reinterpret_cast<void (*)()>(GetProcAddress(pack, key.c_str())));
}

void run_sweep(HMODULE pack) {
  for (const catalogue::Entry& e : catalogue::compiled())
    sweep_entry(pack, e);
  for (const char* key : {"GetTrLblBatchSuccess", "gettrcode", "GetTrStaFlagRGB", "_GetTrCode"})
    that(GetProcAddress(pack, key) == nullptr, std::string(key) + " should not resolve");
}

// Threads of the host's own (CreateThread, as a Windows host makes them),
// released together, each with its own buffer beside the others'.
struct Share {
  const concurrent::Expected<TextEntry>* expected;
  int thread;
  char16_t* buffer;
  HANDLE start;
  std::string fault;
};

DWORD WINAPI run_share(void* arg) {
  Share& share = *static_cast<Share*>(arg);
  WaitForSingleObject(share.start, INFINITE);
  share.fault = concurrent::run_share(*share.expected, share.thread, share.buffer);
  return 0;
}

void run_threads(HMODULE pack) {
  std::vector<TextEntry> entries;
  std::vector<std::uint32_t> lengths;
  for (const catalogue::Entry& e : catalogue::compiled()) {
    entries.push_back(resolve(pack, std::string(e.key)));
    if (!entries.back())
      return that(false, std::string(e.key) + ": GetProcAddress found nothing");
    lengths.push_back(static_cast<std::uint32_t>(e.text.size()));
  }
  const concurrent::Expected<TextEntry> expected(entries, lengths);
  std::vector<char16_t> buffers(concurrent::kThreads * concurrent::kUnits);
  HANDLE start = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::vector<Share> shares(concurrent::kThreads);
  std::vector<HANDLE> threads;
  for (int t = 0; t < concurrent::kThreads; ++t) {
    shares[t] = {&expected, t, &buffers[t * concurrent::kUnits], start, {}};
    threads.push_back(CreateThread(nullptr, 0, run_share, &shares[t], 0, nullptr));
    that(threads.back() != nullptr, "CreateThread");
  }
  SetEvent(start);
  for (HANDLE thread : threads)
    if (thread) {
      WaitForSingleObject(thread, INFINITE);
      CloseHandle(thread);
    }
  CloseHandle(start);
  for (const Share& share : shares)
    that(share.fault.empty(), "threads: " + share.fault);
}

// Each cycle loads the DLL afresh (the caller holds no reference), calls
// every entry on a buffer of exactly min(L, count) + 1 canaries, and unloads
// it.
void run_reload() {
  const int kCycles = 1000;
  int cycle = 0;
  for (; cycle < kCycles; ++cycle) {
    HMODULE pack = LoadLibraryW(L"Zevik11_ET.dll");
    if (!pack)
      break;
    bool ok = true;
    for (const catalogue::Entry& e : catalogue::compiled()) {
      const auto length = static_cast<std::uint32_t>(e.text.size());
      const std::uint32_t count = cycle % 3 == 0 ? length / 2 : cycle % 3 == 1 ? length : ~0u;
      const std::uint32_t k = count < length ? count : length;
      auto buffer = std::make_unique<char16_t[]>(k + 1);
      std::fill_n(buffer.get(), k + 1, sweep::kCanary);
      TextEntry entry = resolve(pack, std::string(e.key));
      ok = ok && entry && entry(buffer.get(), count) == buffer.get() &&
           std::u16string_view(buffer.get(), k) == e.text.substr(0, k) && buffer[k] == 0;
    }
    ok = FreeLibrary(pack) && ok && GetModuleHandleW(L"Zevik11_ET.dll") == nullptr;
    if (!ok)
      break;
  }
  that(cycle == kCycles, "reload: cycle " + std::to_string(cycle) + " of " +
                             std::to_string(kCycles) + " failed to load, call or unload");
}

} // namespace

int main(int argc, char** argv) {
  const std::string run = argc > 1 ? argv[1] : "sweep";
  if (run == "reload") {
    run_reload();
  } else {
    HMODULE pack = LoadLibraryW(L"Zevik11_ET.dll");
    that(pack != nullptr, "LoadLibraryW(Zevik11_ET.dll)");
    if (!pack) {
      std::printf("0 passed, 1 failed\n");
      return 1;
    }
    if (run == "threads")
      run_threads(pack);
    else
      run_sweep(pack);
    that(FreeLibrary(pack) != 0, "FreeLibrary");
  }
  std::printf("%s: %d passed, %d failed\n", run.c_str(), passed, failed);
  return failed ? 1 : 0;
}
