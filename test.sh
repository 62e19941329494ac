#!/usr/bin/env bash
# Runs every test: the native suite, the DLL's layout and the Windows host
# programs under Wine (the default preset); the native suite under
# AddressSanitizer with UndefinedBehaviorSanitizer (asan); the tests whose
# code starts threads or handles signals under ThreadSanitizer (tsan); and the
# fuzz targets, each replaying its corpus and the inputs that once crashed it,
# then fuzzing a fixed number of runs from fixed seeds, so the same tree gives
# the same answer on every machine (./fuzz.sh fuzzes for longer, from a fresh
# seed). Build first with ./build.sh. The script fails if any test failed.
#
# The tsan preset runs the tests labelled threads (tests/CMakeLists.txt says
# which): ThreadSanitizer reports races between threads and unsafe calls in
# signal handlers, and the other tests run code that starts no thread and
# handles no signal, the tools included, where it can find nothing; the asan
# and default presets run every test.
#
# Usage: [JOBS=N] ./test.sh [STEP...], STEP one of default, asan, tsan, fuzz;
# all four when none is named. JOBS is how many tests or fuzzers run at once,
# every core of the machine unless given: fewer on a machine others share.
set -euo pipefail
cd "$(dirname "$0")"
. tests/steps.sh

steps=("$@")
if ((${#steps[@]} == 0)); then steps=(default asan tsan fuzz); fi
for step in "${steps[@]}"; do
  case $step in
  default | asan | tsan | fuzz) ;;
  *)
    echo "usage: [JOBS=N] ./test.sh [default|asan|tsan|fuzz]..." >&2
    exit 2
    ;;
  esac
done
jobs=$(jobs_wanted) || exit 2

# Test what is in the tree, not what a build last saw; the fuzz step reads
# the default build's pack and tool too.
builds=("${steps[@]}")
if [[ " ${steps[*]} " == *" fuzz "* && " ${steps[*]} " != *" default "* ]]; then
  builds+=(default)
fi
JOBS=$jobs up_to_date "${builds[@]}" || exit 1

# One fuzz target's fixed step: every corpus and crash input replayed, then
# each of its fixed runs (fuzz_parts) side by side with the other targets'.
# What would make two runs differ is off: the timed corpus reload and
# allocator purge, comparison tracing (the sanitizers' pointer checks feed it
# addresses, which differ from run to run), and a timeout whose alarm could
# interrupt a read within so short a run. The fuzz preset builds without
# stack-depth coverage for the same reason. Each runs with the addresses of
# one run the same as the next (setarch -R, where the system allows it): with
# addresses random, a few branches of the PO target turn with them.
#
# The runs of each target: SEEDS×RUNS, that many runs of RUNS inputs, from
# seeds 1 to SEEDS. fuzz_po, much the slowest a run, is split the most, so
# that no core waits on one long run.
declare -A fuzz_parts=([pe]=2x20000 [elf]=2x20000 [tables]=1x6000 [po]=4x5000)
# Seconds one input may take, replayed or fuzzed: only a hang takes so long,
# however busy the machine (an input of a second took twelve beside the
# tests at the least priority).
hang_limit=300
same_addresses=(setarch -R)
if ! setarch -R true 2>/dev/null; then same_addresses=(); fi

# NAME: the seeds listed and every corpus and crash input replayed, into
# build/fuzz/fixed/NAME/.
fuzz_replay() {
  local name=$1 fuzzer=build/fuzz/fuzzers/fuzz_$1 run=build/fuzz/fixed/$1
  local -a seeds
  rm -rf "$run"
  mkdir -p "$run"
  fuzz_seeds "$name" >"$run/seeds.txt"
  # libFuzzer takes a list of files as "@FILE", its names joined by commas
  paste -sd, "$run/seeds.txt" >"$run/seed_inputs"
  mapfile -t seeds <"$run/seeds.txt"
  if ((${#seeds[@]})) &&
    ! "$fuzzer" -timeout="$hang_limit" -rss_limit_mb=2048 "${seeds[@]}" >"$run/replay.log" 2>&1; then
    echo "fuzz_$name: an input of its corpus or one that once crashed it fails," \
      "see $run/replay.log" >&2
    return 1
  fi
  echo "fuzz_$name: ${#seeds[@]} inputs replayed"
}

# NAME/SEED/RUNS: one fixed run of target NAME from seed SEED, starting from
# the seeds in their fixed order and an empty folder for what it adds. Logs
# and any new crash go to build/fuzz/fixed/NAME/SEED/.
fuzz_fixed() {
  local name seed runs
  IFS=/ read -r name seed runs <<<"$1"
  local fuzzer=build/fuzz/fuzzers/fuzz_$name run=build/fuzz/fixed/$name/$seed
  mkdir -p "$run/new"
  if ! "${same_addresses[@]}" "$fuzzer" -seed="$seed" -runs="$runs" -reload=0 \
    -purge_allocator_interval=-1 -use_cmp=0 -timeout="$hang_limit" -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$run/" -seed_inputs="@build/fuzz/fixed/$name/seed_inputs" "$run/new" \
    >"$run/fuzz.log" 2>&1; then
    echo "fuzz_$name, seed $seed: crashed, the input is in $run/" \
      "(add it to tests/fuzz/crashes/$name/):" >&2
    grep -m1 -A3 -E 'ERROR|runtime error|deadly signal' "$run/fuzz.log" >&2
    return 1
  fi
  # the counts of the last line, without its times and memory, and the run count
  echo "fuzz_$name, seed $seed: $(grep -m1 '^Done' "$run/fuzz.log" | cut -d' ' -f1-3);" \
    "$(grep -m1 -o 'DONE .*corp: [^ ]*' "$run/fuzz.log" | tr -s ' ' | cut -d' ' -f2-); no crash"
}

# The fuzz step with JOBS runs at once: the replays, then every fixed run,
# the longest first; each line in a fixed order whichever ended first.
fuzz_step() {
  local name parts seed
  local -a names runs=()
  mapfile -t names < <(fuzz_targets)
  if ((${#names[@]} == 0)); then
    echo "no fuzz targets in build/fuzz/fuzzers: run ./build.sh first" >&2
    return 1
  fi
  fuzz_prepare || return 1
  side_by_side "$1" build/fuzz/fixed fuzz_replay "${names[@]}" || return 1
  # the targets split the most first, as their runs are the longest
  mapfile -t names < <(for name in "${names[@]}"; do
    parts=${fuzz_parts[$name]:-1x10000}
    echo "${parts%x*} $name"
  done | sort -k1,1nr -k2,2 | cut -d' ' -f2)
  for name in "${names[@]}"; do
    parts=${fuzz_parts[$name]:-1x10000}
    for ((seed = 1; seed <= ${parts%x*}; seed++)); do
      runs+=("$name/$seed/${parts#*x}")
    done
  done
  side_by_side "$1" build/fuzz/fixed fuzz_fixed "${runs[@]}"
}

# Where the machine has 6 jobs or more, every step at once, each with all of
# them: the presets' long tests and the fuzz runs fill each other's idle
# cores, and a step running a test of many processes, which takes all its
# jobs, stops no other step. (At the least priority the fuzz step, starved
# beside the tests, ended last and no sooner.) On a smaller one, one after
# another, each with every job, the fuzz step beside the default preset,
# whose Wine, memcheck and multi-process tests leave most of the cores idle
# for much of its time.
# STEP JOBS: a preset's tests, their whole output in its build's
# test-sh-ctest.log (a build without tests is a failure too, not a pass), or
# the fuzz step.
run_step() {
  if [ "$1" = fuzz ]; then
    mkdir -p build/fuzz
    fuzz_step "$2" >build/fuzz/test-sh-fuzz.log 2>&1
  else
    ctest --preset "$1" -j "$2" --no-tests=error >"$(build_dir "$1")/test-sh-ctest.log" 2>&1
  fi
}
status=0
pids=()
if ((jobs >= 6)); then
  for step in "${steps[@]}"; do
    run_step "$step" "$jobs" &
    pids+=($!)
  done
else
  for step in "${steps[@]}"; do
    if [ "$step" = fuzz ] && [[ " ${steps[*]} " == *" default "* ]]; then
      continue # beside the default preset
    fi
    if [ "$step" = default ] && [[ " ${steps[*]} " == *" fuzz "* ]]; then
      run_step fuzz "$jobs" &
      pids+=($!)
    fi
    run_step "$step" "$jobs" || status=1
  done
fi
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done

# Each step's output whole and in order, so that a preset's closing lines
# ("100% tests passed, 0 tests failed out of N") read as they would alone.
for step in "${steps[@]}"; do
  if [ "$step" = fuzz ]; then
    echo "=== fuzz"
    cat build/fuzz/test-sh-fuzz.log
  else
    echo "=== ctest --preset $step"
    cat "$(build_dir "$step")/test-sh-ctest.log"
  fi
done
exit "$status"
