// UTF-8 and UTF-16, once for the whole project: one strict decoder, one
// encoder, and one walk over UTF-16 with one rule for a lone surrogate half.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace text {

// What a walk over UTF-16 yields for a surrogate half with no partner.
inline constexpr char32_t kLoneHalf = char32_t(-1);

inline bool is_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Calls `each(character, first unit)` for every character of `units`: a
// surrogate pair is one character, a lone half is kLoneHalf.
template <typename Each> void walk(std::u16string_view units, Each each) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      each(0x10000 + ((char32_t(c) - 0xD800) << 10) + (units[i + 1] - 0xDC00), c);
      ++i;
    } else {
      each(is_surrogate(c) ? kLoneHalf : char32_t(c), c);
    }
  }
}

// The bidirectional controls, which reorder how a line shows (and which the
// compiler refuses in a source).
inline bool is_bidi_control(char32_t c) {
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// "U+00A0": a character named as the Unicode standard names it.
std::string code_point(char32_t c);

// `bytes` without the UTF-8 byte-order mark an editor on Windows may put first.
inline std::string_view without_bom(std::string_view bytes) {
  return bytes.starts_with("\xEF\xBB\xBF") ? bytes.substr(3) : bytes;
}

// The first character of `bytes` and how many bytes it takes; nothing when
// they do not start with well-formed UTF-8 (an overlong form, a surrogate,
// past U+10FFFF, or a sequence cut short).
struct Decoded {
  char32_t c;
  std::size_t size;
};
std::optional<Decoded> decode_utf8(std::string_view bytes);

// The whole of `bytes` as UTF-16, a character past U+FFFF as a surrogate
// pair; nothing when they are not well-formed UTF-8.
std::optional<std::u16string> utf16(std::string_view bytes);

// One character in UTF-16, appended to `out`: past U+FFFF a surrogate pair.
void append_utf16(char32_t c, std::u16string& out);

// One character in UTF-8, appended to `out`.
void append_utf8(char32_t c, std::string& out);

// The units in UTF-8: a surrogate pair becomes its one character, a lone half
// U+FFFD, since UTF-8 has no form for it; so the result is always valid UTF-8.
std::string utf8(std::u16string_view units);

} // namespace text
