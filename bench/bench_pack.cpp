// The pack's cost on the native library, with Google Benchmark: a pass over
// every entry, in source order and in shuffled orders, against the same pass
// through the memcpy baselines, the dispatch floor and gettext; resolving
// every key against loading alone; and the first pass a host makes, right
// after loading and resolving, both in this process and, with
// --fresh-first-pass, in a process of its own. Prints the ratios and times at
// the end.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <libintl.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench/workload.h"

namespace {

enum class Way { Entries, Baseline, MemcpyEntries, DispatchFloor, Gettext };

void* open_pack() { return dlopen(ZEVIK_LIBRARY, RTLD_NOW | RTLD_LOCAL); }

// The texts in a gettext catalogue (bench/CMakeLists.txt builds it with
// msgfmt), found by key as pgettext finds them: the context, \004, the id.
const char kDomain[] = "zevik_bench";

bool open_catalogue() {
  // LANGUAGE would send gettext to other folders than the locale's own
  unsetenv("LANGUAGE");
  return std::setlocale(LC_MESSAGES, "C.UTF-8") &&
         bindtextdomain(kDomain, ZEVIK_BENCH_LOCALE_DIR) &&
         bind_textdomain_codeset(kDomain, "UTF-8");
}

std::vector<std::string> gettext_ids() {
  std::vector<std::string> ids;
  for (const auto& e : catalogue::compiled())
    ids.push_back(std::string(e.key) + '\004' + std::string(e.key));
  return ids;
}

// What a host that keeps its texts with gettext does for one of them: look it
// up, then turn the UTF-8 into UTF-16, cut to the count. The conversion is
// the cheapest that is still correct for the catalogue's texts (none lies
// beyond the first 65,536 code points); it stops at a byte it cannot take.
void gettext_text(const std::string& id, char16_t* buffer, std::uint32_t count) {
  const char* found = dgettext(kDomain, id.c_str());
  // msgfmt keeps no empty text: for those three gettext gives the id back
  const auto* p = reinterpret_cast<const unsigned char*>(found == id.c_str() ? "" : found);
  std::uint32_t n = 0;
  for (; n < count && *p; ++n) {
    unsigned c = *p++;
    if (c >= 0x80) {
      const bool three = c >= 0xE0;
      if (c < 0xC2 || c >= 0xF0 || (p[0] & 0xC0) != 0x80 || (three && (p[1] & 0xC0) != 0x80))
        break;
      c = three ? (c & 0x0F) << 12 | (p[0] & 0x3F) << 6 | (p[1] & 0x3F)
                : (c & 0x1F) << 6 | (p[0] & 0x3F);
      p += three ? 2 : 1;
    }
    buffer[n] = static_cast<char16_t>(c);
  }
  buffer[n] = 0;
}

void copy_pass(benchmark::State& state, bench::Cut cut, bench::Order order, Way way) {
  void* pack = open_pack();
  bench::Workload w([&](const char* key) { return bench::TextEntry(dlsym(pack, key)); }, cut);
  const std::vector<std::string> ids = gettext_ids();
  auto from_gettext = [&](bench::Order o) {
    w.call_each([&](std::size_t i, char16_t* buffer,
                    std::uint32_t count) { gettext_text(ids[i], buffer, count); },
                o);
  };
  if (!pack || !w.complete() || !w.ways_agree() ||
      !w.fills_like_entries([&] { from_gettext(order); }))
    state.SkipWithError("the pack is missing or a way fills the buffers otherwise than it");
  else if (way == Way::Entries)
    for (auto _ : state)
      w.call(w.entries, order);
  else if (way == Way::Baseline)
    for (auto _ : state)
      w.call_baseline(order);
  else if (way == Way::MemcpyEntries)
    for (auto _ : state)
      w.call(bench::memcpy_entries, order);
  else if (way == Way::DispatchFloor)
    for (auto _ : state)
      w.call(bench::dispatch_floor, order);
  else
    for (auto _ : state)
      from_gettext(order);
  if (pack)
    dlclose(pack);
}

// Each pass loads the pack afresh: the copy benchmarks keep it open only
// while they run.
void load_pass(benchmark::State& state, bool resolve) {
  std::vector<std::string> keys;
  for (const auto& e : catalogue::compiled())
    keys.emplace_back(e.key);
  for (auto _ : state) {
    void* pack = open_pack();
    if (!pack) {
      state.SkipWithError(dlerror());
      break;
    }
    if (resolve)
      for (const std::string& key : keys)
        benchmark::DoNotOptimize(dlsym(pack, key.c_str()));
    dlclose(pack);
  }
}

// The host's first pass: load the pack, resolve every key, then one pass over
// all entries in source order at the full count, the pass alone timed. The
// pack is mapped afresh each time, so the pass pays for touching its pages
// again, as a host's first pass after loading does.
void first_pass(benchmark::State& state) {
  for (auto _ : state) {
    void* pack = open_pack();
    bench::Workload w([&](const char* key) { return bench::TextEntry(dlsym(pack, key)); },
                      bench::Cut::Full);
    if (!pack || !w.complete()) {
      state.SkipWithError("the pack is missing or lacks a key");
      break;
    }
    const auto start = std::chrono::steady_clock::now();
    w.call(w.entries);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    benchmark::DoNotOptimize(w.buffers.data());
    state.SetIterationTime(took.count());
    dlclose(pack);
  }
}

// A host's real first pass, in a process that has never run the pack: load
// it, resolve every key, then one pass in source order at the full count, the
// pass alone timed and printed as "fresh_first_pass  12.34 us". bench/runs.sh
// starts one process per sample; in first_pass above the pack returns at the
// same address, its pages cached and the predictor trained by the last sample.
int fresh_first_pass() {
  void* pack = open_pack();
  bench::Workload w([&](const char* key) { return bench::TextEntry(dlsym(pack, key)); },
                    bench::Cut::Full);
  if (!pack || !w.complete()) {
    std::fprintf(stderr, "pack_bench: the pack is missing or lacks a key\n");
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  w.call(w.entries);
  const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
  benchmark::DoNotOptimize(w.buffers.data());
  std::printf("fresh_first_pass %.2f us\n", took.count());
  return 0;
}

// The console report, then each pair's ratio from the medians (or from the
// single runs when there are no repetitions).
class RatioReporter : public benchmark::ConsoleReporter {
public:
  RatioReporter() : ConsoleReporter(isatty(1) ? OO_Defaults : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      failed_ = failed_ || run.error_occurred;
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
        time_[run.run_name.function_name] =
            run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    bench::print_report(time_, "gettext");
  }

  bool failed() const { return failed_; }

private:
  std::map<std::string, double> time_; // seconds
  bool failed_ = false;
};

} // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--fresh-first-pass")
    return fresh_first_pass();
  // Repetitions by default, so that the ratios come from medians, each of a
  // tenth of a second (thousands of passes); flags given on the command line
  // come later and win.
  std::vector<char*> args{argv[0], const_cast<char*>("--benchmark_repetitions=5"),
                          const_cast<char*>("--benchmark_min_time=0.1"),
                          const_cast<char*>("--benchmark_report_aggregates_only=true")};
  args.insert(args.end(), argv + 1, argv + argc);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data()))
    return 1;
  if (!open_catalogue()) {
    std::fprintf(stderr, "pack_bench: no C.UTF-8 locale for gettext\n");
    return 1;
  }

  using bench::Cut, bench::Order;
  for (auto [order_name, order] :
       {std::pair{"shuffled", Order::Shuffled}, {"fixed_order", Order::Source}})
    for (auto [cut_name, cut] :
         {std::pair{"full", Cut::Full}, {"zero", Cut::Zero}, {"half", Cut::Half}})
      for (auto [way_name, way] : {std::pair{"entries", Way::Entries},
                                   {"baseline", Way::Baseline},
                                   {"memcpy_entries", Way::MemcpyEntries},
                                   {"dispatch_floor", Way::DispatchFloor},
                                   {"gettext", Way::Gettext}})
        benchmark::RegisterBenchmark(
            (std::string(order_name) + "/" + cut_name + "/" + way_name).c_str(), copy_pass, cut,
            order, way);
  benchmark::RegisterBenchmark("load", load_pass, false);
  benchmark::RegisterBenchmark("load_and_resolve", load_pass, true);
  benchmark::RegisterBenchmark("first_pass", first_pass)->UseManualTime();

  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.failed() ? 1 : 0;
}
