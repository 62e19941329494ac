// The same benchmark for the DLL under the Windows loader. Debian has no
// Google Benchmark for mingw-w64, so this is a small harness of its own:
// QueryPerformanceCounter around batches of passes, the median of the
// batches, and the same ratios as the native benchmark, with Windows' own way
// of keeping texts, a string table read with LoadStringW, in gettext's place.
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
// the same texts as a STRINGTABLE, ids in source order (bench/CMakeLists.txt)
const wchar_t kStrings[] = L"bench_strings.dll";

// What a host that keeps its texts in a string table does for one of them.
// LoadStringW copies at most count units and the zero, but under Wine writes
// nothing at all when only the zero fits, so the zero is written here.
void load_string(HMODULE strings, std::size_t id, char16_t* buffer, std::uint32_t count) {
  auto* to = reinterpret_cast<wchar_t*>(buffer);
  to[LoadStringW(strings, static_cast<UINT>(id), to, static_cast<int>(count) + 1)] = 0;
}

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

// A host's real first pass, in a process that has never run the pack (see
// bench_pack.cpp): load, resolve every key, one pass in source order at the
// full count, the pass alone timed.
int fresh_first_pass() {
  HMODULE pack = LoadLibraryW(kPack);
  bench::Workload w([&](const char* key) { return resolve(pack, key); }, bench::Cut::Full);
  if (!pack || !w.complete()) {
    std::printf("FAILED: the pack is missing or lacks a key\n");
    return 1;
  }
  const double start = now_ns();
  w.call(w.entries);
  const double took = now_ns() - start;
  std::printf("fresh_first_pass %.2f us\n", took / 1e3);
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--fresh-first-pass") == 0)
    return fresh_first_pass();
  // --quick: a smoke run that proves the harness works, too short to time anything.
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const int batches = quick ? 1 : 15;
  const double batch_ns = quick ? 1e5 : 5e7;

  HMODULE strings = LoadLibraryW(kStrings);
  if (!strings) {
    std::printf("FAILED: no %ls beside the program\n", kStrings);
    return 1;
  }
  std::map<std::string, double> ns;
  using bench::Cut, bench::Order;
  for (auto [order_name, order] :
       {std::pair{"shuffled", Order::Shuffled}, {"fixed_order", Order::Source}})
    for (auto [cut_name, cut] :
         {std::pair{"full", Cut::Full}, {"zero", Cut::Zero}, {"half", Cut::Half}}) {
      HMODULE pack = LoadLibraryW(kPack);
      bench::Workload w([&](const char* key) { return resolve(pack, key); }, cut);
      auto from_table = [&, order = order] {
        w.call_each([&](std::size_t i, char16_t* buffer,
                        std::uint32_t count) { load_string(strings, i, buffer, count); },
                    order);
      };
      if (!pack || !w.complete() || !w.ways_agree() || !w.fills_like_entries(from_table)) {
        std::printf("FAILED: the pack is missing or a way fills the buffers otherwise than it\n");
        return 1;
      }
      const std::string c = std::string(order_name) + '/' + cut_name;
      const Order o = order;
      ns[c + "/entries"] = time_pass([&] { w.call(w.entries, o); }, batches, batch_ns);
      ns[c + "/baseline"] = time_pass([&] { w.call_baseline(o); }, batches, batch_ns);
      ns[c + "/memcpy_entries"] =
          time_pass([&] { w.call(bench::memcpy_entries, o); }, batches, batch_ns);
      ns[c + "/dispatch_floor"] =
          time_pass([&] { w.call(bench::dispatch_floor, o); }, batches, batch_ns);
      ns[c + "/loadstring"] = time_pass(from_table, batches, batch_ns);
      FreeLibrary(pack);
    }
  FreeLibrary(strings);

  std::vector<std::string> keys;
  for (const auto& e : catalogue::compiled())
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

  // The host's first pass: load, resolve every key, then one pass in source
  // order at the full count, the pass alone timed; the median of the cycles.
  std::vector<double> firsts;
  for (int cycle = 0; cycle < (quick ? 3 : 201); ++cycle) {
    HMODULE pack = LoadLibraryW(kPack);
    bench::Workload w([&](const char* key) { return resolve(pack, key); }, Cut::Full);
    if (!pack || !w.complete()) {
      std::printf("FAILED: the pack is missing or lacks a key\n");
      return 1;
    }
    const double start = now_ns();
    w.call(w.entries);
    firsts.push_back(now_ns() - start);
    FreeLibrary(pack);
  }
  std::sort(firsts.begin(), firsts.end());
  ns["first_pass"] = firsts[firsts.size() / 2];

  for (const auto& [name, time] : ns)
    std::printf("%-36s %12.1f ns\n", name.c_str(), time);
  std::map<std::string, double> seconds;
  for (const auto& [name, time] : ns)
    seconds[name] = time / 1e9;
  bench::print_report(seconds, "loadstring");
  return 0;
}
