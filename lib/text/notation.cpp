// The tables' escape notation.
#include "lib/text/notation.h"

#include <cstdio>
#include <utility>

#include "lib/text/utf.h"

namespace text {
namespace {

// The named escapes, both ways; \' is read but never written, and \? is
// written only for a ? that follows a ?.
constexpr std::pair<char, char16_t> kEscapes[] = {{'r', u'\r'}, {'n', u'\n'},  {'t', u'\t'},
                                                  {'"', u'"'},  {'\'', u'\''}, {'\\', u'\\'},
                                                  {'?', u'?'}};

int hex_digit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// Control characters, C0 and C1, and DEL: never written as they are.
bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// Characters that change how a line shows without showing themselves: the
// bidirectional controls (which the compiler also refuses in a source), the
// line and paragraph separators, the zero-width ones and the byte-order mark.
bool is_invisible(char32_t c) {
  return is_bidi_control(c) || c == 0x061C || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x2029) || (c >= 0x2060 && c <= 0x2065) || c == 0xFEFF;
}

} // namespace

std::string notation(std::u16string_view units, bool escape_quotes) {
  std::string out;
  char32_t before = 0;
  walk(units, [&](char32_t c, char16_t unit) {
    // ?? would begin a trigraph, which the compiler warns of
    const bool after_mark = before == U'?';
    before = c;
    if (c == U'?' && after_mark) {
      out += "\\?";
      return;
    }
    for (auto [name, escaped] : kEscapes)
      if (c == escaped && name != '\'' && name != '?' && (name != '"' || escape_quotes)) {
        out += '\\';
        out += name;
        return;
      }
    if (c == kLoneHalf || is_control(c) || is_invisible(c)) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(unit));
      out += hex;
    } else {
      append_utf8(c, out);
    }
  });
  return out;
}

std::string in_quotes(std::u16string_view units) { return '"' + notation(units, true) + '"'; }

std::string outside(std::string_view bytes, std::size_t limit) {
  std::u16string units;
  std::size_t taken = 0;
  for (; !bytes.empty() && taken < limit; ++taken) {
    const std::optional<Decoded> d = decode_utf8(bytes);
    append_utf16(d ? d->c : U'\uFFFD', units);
    bytes.remove_prefix(d ? d->size : 1);
  }
  return notation(units, true) + (bytes.empty() ? "" : "...");
}

std::string readable(std::string_view bytes, std::size_t limit) {
  for (std::string_view rest = bytes; !rest.empty();) {
    const std::optional<Decoded> d = decode_utf8(rest);
    if (!d || is_control(d->c) || is_invisible(d->c))
      return outside(bytes, limit);
    rest.remove_prefix(d->size);
  }
  return std::string(bytes);
}

std::size_t characters(std::string_view bytes) {
  std::size_t n = 0;
  for (; !bytes.empty(); ++n) {
    const std::optional<Decoded> d = decode_utf8(bytes);
    bytes.remove_prefix(d ? d->size : 1);
  }
  return n;
}

std::string read_escape(std::string_view& rest, std::u16string& units) {
  if (rest.empty())
    return "the text has no closing double quote";
  const char c = rest.front();
  rest.remove_prefix(1);
  for (auto [name, unit] : kEscapes)
    if (c == name) {
      units += unit;
      return "";
    }
  if (c != 'u')
    // the character itself only when it is printable ASCII, so the finding stays valid UTF-8
    return std::string("unknown escape \\") + (c > ' ' && c < 0x7F ? std::string(1, c) : "") +
           " in the text (a line break is \\r, a double quote \\\", a backslash \\\\, a ? after a "
           "? \\?)";
  unsigned value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const int d = i < rest.size() ? hex_digit(rest[i]) : -1;
    if (d < 0)
      return "\\u takes four hexadecimal digits";
    value = value * 16 + static_cast<unsigned>(d);
  }
  rest.remove_prefix(4);
  units += static_cast<char16_t>(value);
  return "";
}

std::string shown(std::u16string_view units, std::size_t limit) {
  if (units.size() <= limit)
    return in_quotes(units);
  return in_quotes(units.substr(0, limit)) + "... (" + std::to_string(units.size()) +
         " code units)";
}

std::size_t literal_end(std::string_view body) {
  for (std::size_t at = 0; at < body.size(); at += body[at] == '\\' ? 2 : 1)
    if (body[at] == '"')
      return at;
  return std::string_view::npos;
}

std::string_view trimmed(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && blank(s.back()))
    s.remove_suffix(1);
  return s;
}

std::string counted(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + ' ' + (n == 1 ? one : many);
}

} // namespace text
