// The concurrent workload shared by the native test and the Windows host
// program: every entry from many threads at once, each thread with its own
// buffer, checked against what one thread alone gets.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/sweep.h"

namespace concurrent {

constexpr int kThreads = 16;
constexpr int kRounds = 100;
// A thread's buffer: the longest text, its zero, and canaries that show a
// stray write.
constexpr std::size_t kUnits = 160;
using sweep::kCanary;

inline std::vector<std::uint32_t> counts_for(std::uint32_t length) {
  return {0, 1, length / 2, length, length + 1, 0xFFFFFFFFu};
}

// What one thread alone leaves in a buffer of canaries, for every entry and
// every count of counts_for: the whole buffer, canaries included.
// `names`, when given, name the entries in what run_share reports.
template <typename Entry> struct Expected {
  std::vector<Entry> entries;
  std::vector<std::vector<std::uint32_t>> counts;
  std::vector<std::vector<std::u16string>> after;
  std::vector<std::string> names;

  Expected(std::vector<Entry> resolved, const std::vector<std::uint32_t>& lengths,
           std::vector<std::string> entry_names = {})
      : entries(std::move(resolved)), names(std::move(entry_names)) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      counts.push_back(counts_for(lengths[i]));
      after.emplace_back();
      for (std::uint32_t count : counts[i]) {
        std::u16string buffer(kUnits, kCanary);
        entries[i](buffer.data(), count);
        after[i].push_back(buffer);
      }
    }
  }
};

// One thread's share: kRounds passes over every entry, the count varying with
// the thread, the round and the entry so that threads mix their counts.
// Returns what differed from one thread alone, or an empty string.
template <typename Entry>
std::string run_share(const Expected<Entry>& expected, int thread, char16_t* buffer) {
  for (int round = 0; round < kRounds; ++round)
    for (std::size_t i = 0; i < expected.entries.size(); ++i) {
      const std::size_t which = (thread + round + i) % expected.counts[i].size();
      std::fill(buffer, buffer + kUnits, kCanary);
      char16_t* result = expected.entries[i](buffer, expected.counts[i][which]);
      if (result != buffer || expected.after[i][which] != std::u16string_view(buffer, kUnits))
        return "thread " + std::to_string(thread) + ", " +
               (i < expected.names.size() ? expected.names[i] : "entry " + std::to_string(i)) +
               ", count " + std::to_string(expected.counts[i][which]) +
               (result != buffer ? ": the result is not the buffer"
                                 : ": the buffer differs from what one thread alone got");
    }
  return {};
}

} // namespace concurrent
