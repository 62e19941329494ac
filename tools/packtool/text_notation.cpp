/*
 * Turns UTF-16 texts into UTF-8, either escaped as the tables write them or plain. Both forms walk
 * the text through characters(), which joins surrogate pairs and marks lone halves, and differ
 * only in what they do with each character.
 */
#include "tools/packtool/text_notation.h"

#include <cstdio>

#include "tools/conventions/conventions.h"

namespace packtool {
namespace {

bool high_half(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool low_half(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

using conventions::append_utf8;

// Above 0x10FFFF, so no real character can equal it.
constexpr char32_t kLoneHalf = char32_t(-1);

// Calls `each(character, first unit)` for every character of `text`, with
// kLoneHalf as the character of a lone surrogate half.
template <typename Each> void characters(std::u16string_view text, Each each) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (high_half(c) && i + 1 < text.size() && low_half(text[i + 1])) {
      // For example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      each(0x10000 + ((char32_t(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00), c);
      // The low half is used up; without this step it would be reported again as a lone half.
      ++i;
    } else {
      each(high_half(c) || low_half(c) ? kLoneHalf : char32_t(c), c);
    }
  }
}

} // namespace

std::string notation(std::u16string_view text, bool escape_quotes) {
  std::string out;
  characters(text, [&](char32_t c, char16_t unit) {
    if (c == U'\r')
      out += "\\r";
    else if (c == U'\n')
      out += "\\n";
    else if (c == U'\t')
      out += "\\t";
    else if (c == U'\\')
      out += "\\\\";
    else if (c == U'"' && escape_quotes)
      out += "\\\"";
    else if (c == kLoneHalf || c < 0x20 || c == 0x7F) {
      // Six characters and the NUL fit in 8 bytes.
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(unit));
      out += hex;
    } else
      append_utf8(c, out);
  });
  return out;
}

std::string in_quotes(std::u16string_view text) { return '"' + notation(text, true) + '"'; }

std::string utf8(std::u16string_view text) {
  std::string out;
  characters(text, [&](char32_t c, char16_t) { append_utf8(c == kLoneHalf ? U'\uFFFD' : c, out); });
  return out;
}

std::string counted(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + ' ' + (n == 1 ? one : many);
}

} // namespace packtool
