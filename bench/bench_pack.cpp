// The pack's cost on the native library, with Google Benchmark: a pass over
// every entry against the same pass through the memcpy baselines, and
// resolving every key against loading alone. Prints the ratios at the end.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/workload.h"

namespace {

enum class Way { Entries, Baseline, MemcpyEntries };

void* open_pack() { return dlopen(ZEVIK_LIBRARY, RTLD_NOW | RTLD_LOCAL); }

void copy_pass(benchmark::State& state, bench::Cut cut, Way way) {
  void* pack = open_pack();
  bench::Workload w([&](const char* key) { return bench::TextEntry(dlsym(pack, key)); }, cut);
  if (!pack || !w.complete() || !w.entries_match_baselines())
    state.SkipWithError("the pack is missing or its copy differs from the baselines");
  else if (way == Way::Entries)
    for (auto _ : state)
      w.call(w.entries);
  else if (way == Way::Baseline)
    for (auto _ : state)
      w.call_baseline();
  else
    for (auto _ : state)
      w.call(bench::memcpy_entries);
  if (pack)
    dlclose(pack);
}

// Each pass loads the pack afresh: the copy benchmarks keep it open only
// while they run.
void load_pass(benchmark::State& state, bool resolve) {
  std::vector<std::string> keys;
  for (const auto& e : conventions::catalogue())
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
        time_[run.run_name.function_name] = run.GetAdjustedRealTime();
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nRatios (1.00: no cost beyond what the baseline pays):\n");
    for (const char* cut : {"full", "zero", "half"}) {
      const std::string c(cut);
      ratio(c + "/entries", c + "/baseline");
      ratio(c + "/entries", c + "/memcpy_entries");
    }
    ratio("load_and_resolve", "load");
  }

  bool failed() const { return failed_; }

private:
  void ratio(const std::string& a, const std::string& b) {
    if (time_.count(a) && time_.count(b) && time_[b] > 0)
      std::printf("  %-44s %.3f\n", (a + " / " + b).c_str(), time_[a] / time_[b]);
  }
  std::map<std::string, double> time_;
  bool failed_ = false;
};

} // namespace

int main(int argc, char** argv) {
  // Repetitions by default, so that the ratios come from medians; flags given
  // on the command line come later and win.
  std::vector<char*> args{argv[0], const_cast<char*>("--benchmark_repetitions=5"),
                          const_cast<char*>("--benchmark_report_aggregates_only=true")};
  args.insert(args.end(), argv + 1, argv + argc);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data()))
    return 1;

  using bench::Cut;
  for (auto [cut_name, cut] :
       {std::pair{"full", Cut::Full}, {"zero", Cut::Zero}, {"half", Cut::Half}})
    for (auto [way_name, way] : {std::pair{"entries", Way::Entries},
                                 {"baseline", Way::Baseline},
                                 {"memcpy_entries", Way::MemcpyEntries}})
      benchmark::RegisterBenchmark((std::string(cut_name) + "/" + way_name).c_str(), copy_pass, cut,
                                   way);
  benchmark::RegisterBenchmark("load", load_pass, false);
  benchmark::RegisterBenchmark("load_and_resolve", load_pass, true);

  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.failed() ? 1 : 0;
}
