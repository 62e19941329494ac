// UTF-8 and UTF-16 conversions.
#include "lib/text/utf.h"

#include <cstdio>

namespace text {

std::string code_point(char32_t c) {
  // The longest result is "U+", eight hex digits and the closing zero, 11 bytes, so 16 hold any
  // char32_t.
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
  return name;
}

std::optional<Decoded> decode_utf8(std::string_view bytes) {
  if (bytes.empty())
    return std::nullopt;
  const auto lead = static_cast<unsigned char>(bytes[0]);
  std::size_t more = 0;
  char32_t c = lead;
  if (lead < 0x80)
    return Decoded{c, 1};
  // 0xC0 and 0xC1 could only start overlong forms, and 0xF5 upwards would pass U+10FFFF; these and
  // a stray continuation byte end in the last branch.
  if (lead >= 0xC2 && lead < 0xE0)
    more = 1, c = lead & 0x1F;
  else if (lead >= 0xE0 && lead < 0xF0)
    more = 2, c = lead & 0x0F;
  else if (lead >= 0xF0 && lead < 0xF5)
    more = 3, c = lead & 0x07;
  else
    return std::nullopt;
  // `more` leaves out the lead byte, so this must come before the loop, which reads up to
  // bytes[more].
  if (bytes.size() <= more)
    return std::nullopt;
  for (std::size_t i = 1; i <= more; ++i) {
    const auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0) != 0x80)
      return std::nullopt;
    c = (c << 6) | (next & 0x3F);
  }
  // The least character each length may hold, indexed by `more`: E0 80 80 decodes to 0, below
  // 0x800, and is refused as overlong.
  static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (c < kLeast[more] || c > 0x10FFFF || is_surrogate(c))
    return std::nullopt;
  return Decoded{c, more + 1};
}

std::optional<std::u16string> utf16(std::string_view bytes) {
  std::u16string units;
  while (!bytes.empty()) {
    const std::optional<Decoded> d = decode_utf8(bytes);
    if (!d)
      return std::nullopt;
    append_utf16(d->c, units);
    // The size is at least 1, so the loop ends; empty input yields an empty string, not nullopt.
    bytes.remove_prefix(d->size);
  }
  return units;
}

void append_utf16(char32_t c, std::u16string& out) {
  if (c >= 0x10000) {
    // For U+1F600 the offset is 0xF600: its upper bits, 0x3D, give D83D and its low ten, 0x200,
    // give DE00.
    out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
    out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
  } else {
    out += static_cast<char16_t>(c);
  }
}

void append_utf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string utf8(std::u16string_view units) {
  std::string out;
  // kLoneHalf is no character and must be replaced here: append_utf8 checks no range and would
  // write four meaningless bytes for it.
  walk(units, [&](char32_t c, char16_t) { append_utf8(c == kLoneHalf ? U'\uFFFD' : c, out); });
  return out;
}

} // namespace text
