// The same benchmark for the DLL under the Windows loader. Debian has no
// Google Benchmark for mingw-w64, so this is a small harness of its own:
// QueryPerformanceCounter around batches of passes, the median of the
// batches, and the same ratios as the native benchmark.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/workload.h"

namespace {

const wchar_t kPack[] = L"Zevik11_ET.dll";

double now_ns() {
  static const double ns_per_tick = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return 1e9 / static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) * ns_per_tick;
}

// The median time of one pass, over `batches` batches that each last about
// `batch_ns`.
template <typename Pass> double time_pass(Pass pass, int batches, double batch_ns) {
  long passes = 1;
  for (;;) { // calibrate
    const double start = now_ns();
    for (long i = 0; i < passes; ++i)
      pass();
    if (now_ns() - start >= batch_ns / 4 || passes >= (1L << 24))
      break;
    passes *= 2;
  }
  passes *= 4;
  std::vector<double> times;
  for (int b = 0; b < batches; ++b) {
    const double start = now_ns();
    for (long i = 0; i < passes; ++i)
      pass();
    times.push_back((now_ns() - start) / static_cast<double>(passes));
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

bench::TextEntry resolve(HMODULE pack, const char* key) {
  return reinterpret_cast<bench::TextEntry>(
      reinterpret_cast<void (*)()>(GetProcAddress(pack, key)));
}

} // namespace

int main(int argc, char** argv) {
  // --quick: a smoke run that proves the harness works, too short to time anything.
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const int batches = quick ? 1 : 15;
  const double batch_ns = quick ? 1e5 : 5e7;

  std::map<std::string, double> ns;
  using bench::Cut;
  for (auto [cut_name, cut] :
       {std::pair{"full", Cut::Full}, {"zero", Cut::Zero}, {"half", Cut::Half}}) {
    HMODULE pack = LoadLibraryW(kPack);
    bench::Workload w([&](const char* key) { return resolve(pack, key); }, cut);
    if (!pack || !w.complete() || !w.entries_match_baselines()) {
      std::printf("FAILED: the pack is missing or its copy differs from the baselines\n");
      return 1;
    }
    const std::string c(cut_name);
    ns[c + "/entries"] = time_pass([&] { w.call(w.entries); }, batches, batch_ns);
    ns[c + "/baseline"] = time_pass([&] { w.call_baseline(); }, batches, batch_ns);
    ns[c + "/memcpy_entries"] =
        time_pass([&] { w.call(bench::memcpy_entries); }, batches, batch_ns);
    FreeLibrary(pack);
  }

  std::vector<std::string> keys;
  for (const auto& e : conventions::catalogue())
    keys.emplace_back(e.key);
  auto load = [&](bool resolve_all) {
    HMODULE pack = LoadLibraryW(kPack);
    if (resolve_all)
      for (const std::string& key : keys)
        if (!GetProcAddress(pack, key.c_str()))
          std::abort();
    FreeLibrary(pack);
  };
  ns["load"] = time_pass([&] { load(false); }, batches, batch_ns);
  ns["load_and_resolve"] = time_pass([&] { load(true); }, batches, batch_ns);

  for (const auto& [name, time] : ns)
    std::printf("%-22s %12.1f ns\n", name.c_str(), time);
  std::printf("\nRatios (1.00: no cost beyond what the baseline pays):\n");
  auto ratio = [&](const std::string& a, const std::string& b) {
    std::printf("  %-44s %.3f\n", (a + " / " + b).c_str(), ns[a] / ns[b]);
  };
  for (const char* cut : {"full", "zero", "half"}) {
    const std::string c(cut);
    ratio(c + "/entries", c + "/baseline");
    ratio(c + "/entries", c + "/memcpy_entries");
  }
  ratio("load_and_resolve", "load");
  return 0;
}
