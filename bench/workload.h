// What every benchmark times: one pass over the catalogue in source order,
// through the pack's entries or through the ways it is measured against,
// shared by the native benchmark and the Windows harness so that both report
// the same ratios.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/catalogue/entry.h"

namespace bench {

using TextEntry = char16_t* (*)(char16_t* buffer, std::uint32_t count);
using Copy = char16_t* (*)(char16_t* buffer, std::uint32_t count, const char16_t* text,
                           std::uint32_t length);

// The longest text and its zero: the buffer a host sizes for any text.
constexpr std::uint32_t kBufferUnits = 145;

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

struct Workload {
  std::vector<TextEntry> entries; // in source order
  std::vector<std::u16string_view> texts;
  std::vector<std::uint32_t> counts;
  std::vector<char16_t> buffers; // one of kBufferUnits for each entry

  // `resolve(key)` finds an entry in the loaded pack; null when it has none.
  template <typename Resolve> Workload(Resolve resolve, Cut cut) {
    for (const catalogue::Entry& e : catalogue::compiled()) {
      entries.push_back(resolve(std::string(e.key).c_str()));
      texts.push_back(e.text);
      const auto length = static_cast<std::uint32_t>(e.text.size());
      counts.push_back(cut == Cut::Full ? kBufferUnits - 1 : cut == Cut::Zero ? 0 : length / 2);
    }
    buffers.assign(entries.size() * kBufferUnits, u'#');
  }

  bool complete() const {
    for (TextEntry entry : entries)
      if (!entry)
        return false;
    return true;
  }

  void call(const std::vector<TextEntry>& functions) {
    char16_t* buffer = buffers.data();
    for (std::size_t i = 0; i < functions.size(); ++i, buffer += kBufferUnits)
      functions[i](buffer, counts[i]);
  }

  // A way that reaches a text by its position in the catalogue rather than
  // through a function of its own: `fill(i, buffer, count)`.
  template <typename Fill> void call_each(Fill fill) {
    char16_t* buffer = buffers.data();
    for (std::size_t i = 0; i < counts.size(); ++i, buffer += kBufferUnits)
      fill(i, buffer, counts[i]);
  }

  void call_baseline() {
    call_each([&](std::size_t i, char16_t* buffer, std::uint32_t count) {
      baseline(buffer, count, texts[i].data(), static_cast<std::uint32_t>(texts[i].size()));
    });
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
           result_of([&] { call(dispatch_floor); }) == zeros;
  }
};

} // namespace bench
