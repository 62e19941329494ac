// What every benchmark times: one pass over the catalogue in source order,
// through the pack's entries or through the memcpy baselines, shared by the
// native benchmark and the Windows harness so that both report the same ratios.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "tools/conventions/conventions.h"

namespace bench {

using TextEntry = char16_t* (*)(char16_t* buffer, std::uint32_t count);
using Copy = char16_t* (*)(char16_t* buffer, std::uint32_t count, const char16_t* text,
                           std::uint32_t length);

// The longest text and its zero: the buffer a host sizes for any text.
constexpr std::uint32_t kBufferUnits = 145;

// Moving the data and nothing else: the same bounded copy done by memcpy.
inline char16_t* memcpy_copy(char16_t* buffer, std::uint32_t count, const char16_t* text,
                             std::uint32_t length) {
  const std::uint32_t k = length < count ? length : count;
  std::memcpy(buffer, text, k * sizeof(char16_t));
  buffer[k] = 0;
  return buffer;
}

// Reached through a pointer the compiler cannot see through, so the baseline
// pays for a real call as an entry does.
inline Copy volatile baseline = memcpy_copy;

// One function for each key, in source order, each passing its text to
// memcpy_copy: the pack's shape with memcpy inside (memcpy_entries.cpp).
extern const std::vector<TextEntry> memcpy_entries;

enum class Cut { Full, Zero, Half };

struct Workload {
  std::vector<TextEntry> entries; // in source order
  std::vector<std::u16string_view> texts;
  std::vector<std::uint32_t> counts;
  std::vector<char16_t> buffers; // one of kBufferUnits for each entry

  // `resolve(key)` finds an entry in the loaded pack; null when it has none.
  template <typename Resolve> Workload(Resolve resolve, Cut cut) {
    for (const conventions::Entry& e : conventions::catalogue()) {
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
  void call_entries() { call(entries); }

  void call_baseline() {
    char16_t* buffer = buffers.data();
    for (std::size_t i = 0; i < texts.size(); ++i, buffer += kBufferUnits)
      baseline(buffer, counts[i], texts[i].data(), static_cast<std::uint32_t>(texts[i].size()));
  }

  // All three ways fill the buffers alike; timing a wrong copy proves nothing.
  bool entries_match_baselines() {
    call(entries);
    const std::vector<char16_t> ours = buffers;
    buffers.assign(buffers.size(), u'#');
    call_baseline();
    const bool same = ours == buffers;
    buffers.assign(buffers.size(), u'#');
    call(memcpy_entries);
    return same && ours == buffers;
  }
};

} // namespace bench
