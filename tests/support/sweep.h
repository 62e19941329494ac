// The sweep of counts that every entry must survive, shared by the native
// tests and the Windows host program.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace sweep {

constexpr char16_t kCanary = 0xCCCC;
constexpr std::uint64_t kGarbage = 0xDEADBEEF00000000ull;

inline std::vector<std::uint32_t> counts_for(std::size_t length) {
  std::vector<std::uint32_t> counts;
  for (std::uint32_t n = 0; n <= length + 1; ++n)
    counts.push_back(n);
  counts.insert(counts.end(), {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu});
  return counts;
}

// "U+00E4", as a failure names a code unit.
inline std::string unit(char16_t c) {
  char name[8];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
  return name;
}

// Calls `call(buffer, count)` on a buffer of canaries and describes what went
// wrong, or returns an empty string when the copy kept the contract.
template <typename Call>
std::string copy_fault(std::u16string_view text, std::uint32_t count, Call call) {
  const std::size_t k = count < text.size() ? count : text.size();
  std::vector<char16_t> buffer(text.size() + 8, kCanary);
  char16_t* result = call(buffer.data(), count);
  if (result != buffer.data())
    return "result is not the buffer";
  for (std::size_t i = 0; i < k; ++i)
    if (buffer[i] != text[i])
      return "code unit " + std::to_string(i) + " is " + unit(buffer[i]) + ", the text has " +
             unit(text[i]);
  if (buffer[k] != 0)
    return "no zero at position " + std::to_string(k) + " but " + unit(buffer[k]);
  for (std::size_t i = k + 1; i < buffer.size(); ++i)
    if (buffer[i] != kCanary)
      return "position " + std::to_string(i) + " after the zero was touched: " + unit(buffer[i]);
  return {};
}

} // namespace sweep
