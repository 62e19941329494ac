// What an entry is, for the pack and for everything that calls one: the
// host's signature and the longest text its buffers take. Declarations only,
// so the libraries and tools include it too.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zevik {

// Copies the entry's text into `buffer`, cut to `count` units, writes a zero
// after it and returns `buffer`.
using TextEntry = char16_t* (*)(char16_t* buffer, std::uint32_t count);

// The longest text, in UTF-16 code units.
inline constexpr std::size_t kMaxTextUnits = 144;

} // namespace zevik
