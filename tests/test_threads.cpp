// Entries share no writable state: many threads calling every entry at once
// get exactly what one thread gets. Run it under ThreadSanitizer (the tsan
// preset) as well.
#include <gtest/gtest.h>

#include <latch>
#include <thread>

#include "lib/catalogue/entry.h"
#include "tests/support/concurrent.h"
#include "tests/support/pack.h"
#include "tests/support/report.h"

namespace {

TEST(Threads, ManyThreadsAtOnceGetWhatOneThreadGets) {
  std::vector<TextEntry> entries;
  std::vector<std::uint32_t> lengths;
  std::vector<std::string> names;
  for (const auto& e : catalogue::compiled()) {
    entries.push_back(pack().entry(std::string(e.key)));
    names.push_back(report::line_of(e.key));
    ASSERT_NE(entries.back(), nullptr) << names.back();
    lengths.push_back(static_cast<std::uint32_t>(e.text.size()));
  }
  const concurrent::Expected<TextEntry> expected(entries, lengths, names);

  // The buffers lie side by side, so a write past one lands in another
  // thread's and shows as a race too.
  std::vector<char16_t> buffers(concurrent::kThreads * concurrent::kUnits);
  std::vector<std::string> faults(concurrent::kThreads);
  std::latch start(concurrent::kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < concurrent::kThreads; ++t)
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      faults[t] = concurrent::run_share(expected, t, &buffers[t * concurrent::kUnits]);
    });
  for (std::thread& thread : threads)
    thread.join();
  for (const std::string& fault : faults)
    EXPECT_EQ(fault, "");
}

} // namespace
