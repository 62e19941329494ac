// The means to declare a text entry in one line: ZEVIK_TEXT_ENTRY(key, u"text").
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "entry/signature.h"

#if defined(_WIN32) && defined(ZEVIK_EXPORTS_LISTED)
#define ZEVIK_EXPORT // the pack's module-definition file names its exports
#elif defined(_WIN32)
#define ZEVIK_EXPORT __declspec(dllexport)
#else
#define ZEVIK_EXPORT __attribute__((visibility("default")))
#endif

namespace zevik {

// A text as the module holds it: its length in the first unit, then the
// units. No zero after them: the copy writes its own. An entry hands the copy
// one pointer, so it stays tiny.
template <std::size_t N> struct StoredText { char16_t units[N]; };

template <std::size_t N> consteval StoredText<N> store(const char16_t (&text)[N]) {
  static_assert(N - 1 <= kMaxTextUnits, "a text longer than the host's buffers take");
  StoredText<N> stored{};
  stored.units[0] = static_cast<char16_t>(N - 1);
  for (std::size_t i = 0; i + 1 < N; ++i)
    stored.units[i + 1] = text[i];
  return stored;
}

char16_t* copy_text(char16_t* buffer, std::uint32_t count, const char16_t* stored);

} // namespace zevik

#define ZEVIK_TEXT_ENTRY(key, text)                                                                \
  extern "C" ZEVIK_EXPORT char16_t* key(char16_t* buffer, std::uint32_t count) {                   \
    static constexpr auto stored = zevik::store(text);                                             \
    return zevik::copy_text(buffer, count, stored.units);                                          \
  }                                                                                                \
  static_assert(std::is_same_v<decltype(&key), zevik::TextEntry>, "not the host's signature");
