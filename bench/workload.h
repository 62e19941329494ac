// What every benchmark times: one pass over the catalogue, through the pack's
// entries or through the ways it is measured against, shared by the native
// benchmark and the Windows harness so that both report the same ratios.
//
// A pass goes in one of two orders. In source order, the same on every pass,
// the processor learns the sequence of call targets and predicts each one,
// which no host gives it. In a shuffled order, another of a fixed set on each
// pass, it cannot: that is what a host's calls, spread over its menus and
// dialogs, look like to the predictor.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/catalogue/entry.h"

namespace bench {

using zevik::TextEntry;
using Copy = char16_t* (*)(char16_t* buffer, std::uint32_t count, const char16_t* text,
                           std::uint32_t length);

// The longest text and its zero: the buffer a host sizes for any text.
constexpr std::uint32_t kBufferUnits = catalogue::kMaxLength + 1;

// Moving the data and nothing else: the same bounded copy done by a real call
// of the C library's memcpy (memcpy_entries.cpp).
char16_t* memcpy_copy(char16_t* buffer, std::uint32_t count, const char16_t* text,
                      std::uint32_t length);

// Reached through a pointer the compiler cannot see through, so the baseline
// pays for a real call as an entry does.
inline Copy volatile baseline = memcpy_copy;

// One function for each key, in source order, each passing its text to
// memcpy_copy: the pack's shape with memcpy inside (memcpy_entries.cpp).
extern const std::vector<TextEntry> memcpy_entries;

// One function for each key, in source order, that only writes the zero: what
// reaching 946 call targets costs with no copy at all (dispatch_floor.cpp).
extern const std::vector<TextEntry> dispatch_floor;

enum class Cut { Full, Zero, Half };

enum class Order { Source, Shuffled };

// How many shuffled orders the passes take in turn: more than the predictor
// can learn as one sequence, few enough to stay in the cache beside the texts.
constexpr std::size_t kOrders = 16;

// kOrders permutations of 0 .. n - 1, back to back: Fisher-Yates driven by
// splitmix64 from a fixed seed, so every run and both harnesses take the same
// orders (std::shuffle's choices differ between standard libraries).
inline std::vector<std::uint16_t> shuffled_orders(std::size_t n) {
  std::uint64_t state = 0x5a657669'6b313145; // any fixed seed
  auto next = [&] {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return z ^ (z >> 31);
  };
  std::vector<std::uint16_t> orders;
  for (std::size_t o = 0; o < kOrders; ++o) {
    std::vector<std::uint16_t> order(n);
    for (std::size_t i = 0; i < n; ++i)
      order[i] = static_cast<std::uint16_t>(i);
    for (std::size_t i = n; i > 1; --i)
      std::swap(order[i - 1], order[next() % i]);
    orders.insert(orders.end(), order.begin(), order.end());
  }
  return orders;
}

struct Workload {
  std::vector<TextEntry> entries; // in source order
  std::vector<std::u16string_view> texts;
  std::vector<std::uint32_t> counts;
  std::vector<char16_t> buffers; // one of kBufferUnits for each entry
  std::vector<std::uint16_t> orders;
  std::size_t next_order = 0;

  // `resolve(key)` finds an entry in the loaded pack; null when it has none.
  template <typename Resolve> Workload(Resolve resolve, Cut cut) {
    for (const catalogue::Entry& e : catalogue::compiled()) {
      entries.push_back(resolve(std::string(e.key).c_str()));
      texts.push_back(e.text);
      const auto length = static_cast<std::uint32_t>(e.text.size());
      counts.push_back(cut == Cut::Full ? kBufferUnits - 1 : cut == Cut::Zero ? 0 : length / 2);
    }
    buffers.assign(entries.size() * kBufferUnits, u'#');
    orders = shuffled_orders(entries.size());
  }

  bool complete() const {
    for (TextEntry entry : entries)
      if (!entry)
        return false;
    return true;
  }

  // `fill(i, buffer, count)` for every entry i, in the order given; each text
  // has its own buffer, whatever the order.
  template <typename Fill> void call_each(Fill fill, Order order = Order::Source) {
    if (order == Order::Source) {
      char16_t* buffer = buffers.data();
      for (std::size_t i = 0; i < counts.size(); ++i, buffer += kBufferUnits)
        fill(i, buffer, counts[i]);
      return;
    }
    const std::uint16_t* at = orders.data() + next_order * counts.size();
    next_order = (next_order + 1) % kOrders;
    for (std::size_t n = 0; n < counts.size(); ++n) {
      const std::size_t i = at[n];
      fill(i, buffers.data() + i * kBufferUnits, counts[i]);
    }
  }

  void call(const std::vector<TextEntry>& functions, Order order = Order::Source) {
    call_each(
        [&](std::size_t i, char16_t* buffer, std::uint32_t count) { functions[i](buffer, count); },
        order);
  }

  void call_baseline(Order order = Order::Source) {
    call_each(
        [&](std::size_t i, char16_t* buffer, std::uint32_t count) {
          baseline(buffer, count, texts[i].data(), static_cast<std::uint32_t>(texts[i].size()));
        },
        order);
  }

  // What `pass` leaves in buffers of '#'.
  template <typename Pass> std::vector<char16_t> result_of(Pass pass) {
    buffers.assign(buffers.size(), u'#');
    pass();
    return buffers;
  }

  // Timing a wrong copy proves nothing: every way must leave the buffers just
  // as the entries do.
  template <typename Pass> bool fills_like_entries(Pass pass) {
    return result_of(pass) == result_of([&] { call(entries); });
  }

  // The ways both harnesses time: the baselines copy as the entries do, and
  // the floor writes each buffer's zero and nothing else.
  bool ways_agree() {
    std::vector<char16_t> zeros(buffers.size(), u'#');
    for (std::size_t i = 0; i < zeros.size(); i += kBufferUnits)
      zeros[i] = 0;
    return fills_like_entries([&] { call_baseline(); }) &&
           fills_like_entries([&] { call(memcpy_entries); }) &&
           fills_like_entries([&] { call(entries, Order::Shuffled); }) &&
           result_of([&] { call(dispatch_floor); }) == zeros &&
           result_of([&] { call(dispatch_floor, Order::Shuffled); }) == zeros;
  }
};

// The ratios and the times of one pass that both harnesses print, from each
// way's time of one pass in seconds (the medians); `store` names the other way
// of keeping the texts that the platform offers (gettext, loadstring). A pair
// missing either time is left out.
inline void print_report(const std::map<std::string, double>& seconds, const std::string& store) {
  const auto time = [&](const std::string& name) {
    const auto it = seconds.find(name);
    return it == seconds.end() ? 0.0 : it->second;
  };
  const auto ratio = [&](const std::string& a, const std::string& b) {
    if (time(a) > 0 && time(b) > 0)
      std::printf("  %-64s %.3f\n", (a + " / " + b).c_str(), time(a) / time(b));
  };
  std::printf("\nRatios (1.00: no cost beyond what the second way pays):\n");
  for (const char* order : {"shuffled", "fixed_order"})
    for (const char* cut : {"full", "zero", "half"}) {
      const std::string c = std::string(order) + '/' + cut;
      ratio(c + "/entries", c + "/dispatch_floor");
      ratio(c + "/entries", c + "/memcpy_entries");
      ratio(c + "/entries", c + "/baseline");
      ratio(c + "/" + store, c + "/entries");
    }
  ratio("load_and_resolve", "load");
  ratio("first_pass", "load_and_resolve");
  ratio("first_pass", "shuffled/full/entries");
  std::printf("\nTimes of one pass (medians):\n");
  for (const std::string& name : std::vector<std::string>{
           "first_pass", "shuffled/full/entries", "shuffled/full/dispatch_floor",
           "shuffled/full/" + store, "fixed_order/full/entries", "fixed_order/full/dispatch_floor",
           "shuffled/zero/entries", "shuffled/zero/dispatch_floor", "fixed_order/zero/entries",
           "fixed_order/zero/dispatch_floor", "load", "load_and_resolve"})
    if (time(name) > 0)
      std::printf("  %-48s %.2f us\n", name.c_str(), time(name) * 1e6);
}

} // namespace bench
