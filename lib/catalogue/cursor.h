// A line of a table or rule file, read left to right: the one reader of the
// tables' tokens, so a rule file reads a text exactly as a table does.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lib/catalogue/host_keys.h"
#include "lib/text/notation.h"
#include "lib/text/utf.h"

namespace catalogue {

class Cursor {
public:
  explicit Cursor(std::string_view line) : rest_(line) {}

  void skip_spaces() {
    while (!rest_.empty() && (rest_.front() == ' ' || rest_.front() == '\t'))
      rest_.remove_prefix(1);
  }
  bool take(std::string_view token) {
    skip_spaces();
    if (!rest_.starts_with(token))
      return false;
    rest_.remove_prefix(token.size());
    return true;
  }
  std::string identifier() {
    skip_spaces();
    std::size_t n = 0;
    while (n < rest_.size() && is_key_char(rest_[n]))
      ++n;
    std::string id(rest_.substr(0, n));
    rest_.remove_prefix(n);
    return id;
  }
  // Nothing but spaces and a comment is left.
  bool at_end() {
    skip_spaces();
    return rest_.empty() || rest_.starts_with("//");
  }

  // The body of u"...", the opening quote already taken; empty on success,
  // else what is wrong with it.
  std::string literal(std::u16string& text) {
    while (!rest_.empty()) {
      const char c = rest_.front();
      if (c == '"') {
        rest_.remove_prefix(1);
        return "";
      }
      if (c == '\\') {
        rest_.remove_prefix(1);
        if (std::string bad = text::read_escape(rest_, text); !bad.empty())
          return bad;
      } else if (rest_.starts_with("??") && rest_.size() > 2 &&
                 std::string_view("=/'()!<>-").find(rest_[2]) != std::string_view::npos) {
        const std::string trigraph(rest_.substr(0, 3));
        return "the text holds " + trigraph +
               ", which the compiler reads as a trigraph: write ?\\?" + trigraph.substr(2);
      } else {
        take_character(text);
      }
    }
    return "the text has no closing double quote";
  }

  // The body of "...", the opening quote already taken, in which a backslash
  // only escapes a double quote, a question mark or itself. Empty on success, else
  // what is wrong with it.
  std::string narrow_literal(std::string& out, std::string_view what) {
    while (!rest_.empty()) {
      const char c = rest_.front();
      rest_.remove_prefix(1);
      if (c == '"')
        return "";
      if (c == '\\') {
        if (rest_.empty() || std::string_view("\"?\\").find(rest_.front()) == rest_.npos)
          return std::string(what) +
                 " holds a backslash that escapes no double quote, question mark or backslash: "
                 "write \\\", \\? or \\\\";
        out += rest_.front();
        rest_.remove_prefix(1);
      } else if (c == '?' && rest_.starts_with("?") && rest_.size() > 1 &&
                 std::string_view("=/'()!<>-").find(rest_[1]) != std::string_view::npos) {
        return std::string(what) + " holds ??" + std::string(1, rest_[1]) +
               ", which the compiler reads as a trigraph: write ?\\?" + std::string(1, rest_[1]);
      } else {
        out += c;
      }
    }
    return std::string(what) + " has no closing double quote";
  }

  // The rest of the line as text, whatever its encoding, for a finding to quote.
  std::u16string rest_as_text() {
    std::u16string text;
    const bool was = not_utf8;
    while (!rest_.empty())
      take_character(text);
    not_utf8 = was;
    return text;
  }

  // What follows a text that ends early holds another double quote.
  bool quote_follows() const { return rest_.find('"') != rest_.npos; }

  bool not_utf8 = false; // a byte of the text was no UTF-8

private:
  static char16_t windows_1252(unsigned char c) {
    static constexpr char16_t k80[32] = {
        u'\u20ac', 0x81,      u'\u201a', u'\u0192', u'\u201e', u'\u2026', u'\u2020', u'\u2021',
        u'\u02c6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', 0x8d,      u'\u017d', 0x8f,
        0x90,      u'\u2018', u'\u2019', u'\u201c', u'\u201d', u'\u2022', u'\u2013', u'\u2014',
        u'\u02dc', u'\u2122', u'\u0161', u'\u203a', u'\u0153', 0x9d,      u'\u017e', u'\u0178'};
    return c >= 0x80 && c < 0xA0 ? k80[c - 0x80] : static_cast<char16_t>(c);
  }

  // One character of UTF-8; a byte that starts none is read as the likeliest
  // other encoding, so one finding for the table stands for all its lines.
  void take_character(std::u16string& text) {
    if (const std::optional<text::Decoded> d = text::decode_utf8(rest_)) {
      text::append_utf16(d->c, text);
      rest_.remove_prefix(d->size);
    } else {
      not_utf8 = true;
      text += windows_1252(static_cast<unsigned char>(rest_.front()));
      rest_.remove_prefix(1);
    }
  }

  std::string_view rest_;
};

} // namespace catalogue
