// The forms of a text the rules look at: its characters, its directives,
// its brackets and quotes; each a plain question of one text.
#include <algorithm>
#include <iterator>

#include "lib/catalogue/host_contract.h"
#include "lib/conventions/rules.h"
#include "lib/text/notation.h"
#include "lib/text/utf.h"

namespace conventions {
namespace {

bool is_ascii_letter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

bool one_of(char32_t c, std::u16string_view set) {
  return c <= 0xFFFF && set.find(static_cast<char16_t>(c)) != set.npos;
}

std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> all;
  for (std::size_t at = 0; at < s.size();) {
    const std::size_t end = std::min(s.find(' ', at), s.size());
    if (end > at)
      all.push_back(s.substr(at, end - at));
    at = end + 1;
  }
  return all;
}

} // namespace

bool in_character_set(char16_t c) {
  if (is_ascii_letter(c) || (c >= u'0' && c <= u'9') || c == u' ' || c == kBreak)
    return true;
  return std::u16string_view(u"!\"%&'()*+,-./:;<=>?äõöüÄÕÖÜž\u00f0\u00b0").find(c) !=
         std::u16string_view::npos;
}

bool is_windows_1252_letter(char16_t c) {
  if (is_ascii_letter(c))
    return true;
  if (c >= 0x00C0 && c <= 0x00FF)
    return c != 0x00D7 && c != 0x00F7; // the multiplication and division signs
  return std::u16string_view(u"\u0160\u0161\u0152\u0153\u017d\u017e\u0178\u0192").find(c) !=
         std::u16string_view::npos;
}

// A character the catalogue does not use, named so that even one that
// shows as nothing can be found, with what to write instead.
std::string unused_character(char32_t c, std::u16string_view units, std::u16string_view text,
                             bool apostrophe_allowed) {
  std::string what = "text holds " + text::code_point(c);
  std::string remedy = "leave it out";
  if (c == 0xA0)
    what += ", a no-break space, which shows as a plain one", remedy = "write a plain space";
  else
    what += " (" + text::notation(units, true) + ")";
  if (c == u'\t')
    remedy = "write a space";
  else if (c == 0x2013 || c == 0x2014)
    remedy = "write a hyphen -";
  else if (one_of(c, u"\u201c\u201d\u201e\u00ab\u00bb"))
    remedy = text.find(u"%s") != text.npos
                 ? "write a plain double quote \\\" around the %s placeholder"
                 : "leave it out: only a %s placeholder stands between double quotes";
  else if (one_of(c, u"\u2018\u2019\u201a"))
    remedy = apostrophe_allowed ? "write the plain apostrophe '"
                                : "leave it out: the plain apostrophe only joins a case "
                                  "ending to the product name, in the texts named for it";
  else if (c == 0x0161 || c == 0x0160)
    remedy = std::string("write ") + (c == 0x0161 ? "sh" : "Sh");
  else if (c == 0x2026)
    remedy = "leave it out: no text carries an ellipsis, and three dots are not used either";
  else if (c > 0xFFFF)
    remedy = "leave it out: no text holds a character beyond the Basic Multilingual Plane";
  return what + ", a character the catalogue does not use: " + remedy;
}

// The kinds of argument that a text's directives take, in order, in the
// notation of the host's contract; %% takes none. Sets `bad` on any other use
// of the percent sign.
std::string arguments_of(std::u16string_view text, bool& any_directive, bool& bad) {
  std::string kinds;
  any_directive = bad = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'%')
      continue;
    const catalogue::Directive* d = catalogue::directive_at(text.substr(i));
    if (!d) {
      bad = true;
      continue;
    }
    any_directive = true;
    if (!d->kind.empty())
      kinds.append(kinds.empty() ? "" : " ").append(d->kind);
    i += d->spelling.size() - 1;
  }
  return kinds;
}

// How the text's directives depart from what the host passes.
std::string placeholder_problem(std::string_view passed, std::string_view has,
                                std::string_view text) {
  std::vector<std::string_view> want = words(passed), got = words(has);
  std::string what = "the host passes " + catalogue::in_notation(passed) + ", " +
                     std::string(text) + " has " + catalogue::in_notation(has) + ": ";
  std::sort(want.begin(), want.end());
  std::sort(got.begin(), got.end());
  if (want == got)
    return what + "out of order";
  std::vector<std::string_view> missing, extra;
  std::set_difference(want.begin(), want.end(), got.begin(), got.end(),
                      std::back_inserter(missing));
  std::set_difference(got.begin(), got.end(), want.begin(), want.end(), std::back_inserter(extra));
  auto listed = [](const std::vector<std::string_view>& kinds) {
    std::string joined;
    for (std::string_view k : kinds)
      joined.append(joined.empty() ? "" : " ").append(k);
    return catalogue::in_notation(joined);
  };
  if (!missing.empty())
    what += listed(missing) + " missing";
  if (!extra.empty())
    what += std::string(missing.empty() ? "" : ", ") + listed(extra) + " extra";
  return what;
}

// Angle brackets stand only as a pseudo-item "<...>", around a placeholder
// "<%s>" or in the arrow "==>": after the arrows are taken out, they must
// pair up, each pair on one line and around something.
bool angle_brackets_paired(std::u16string_view text) {
  std::u16string rest(text);
  for (std::size_t at; (at = rest.find(u"==>")) != std::u16string::npos;)
    rest.erase(at, 3);
  bool open = false;
  std::size_t opened = 0;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const char16_t c = rest[i];
    if (c == u'<') {
      if (open)
        return false;
      open = true, opened = i;
    } else if (c == u'>') {
      if (!open || i == opened + 1)
        return false;
      open = false;
    } else if (c == kBreak && open) {
      return false;
    }
  }
  return !open;
}

bool quotes_enclose_placeholders(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'"')
      continue;
    if (text.substr(i, 4) != u"\"%s\"")
      return false;
    i += 3;
  }
  return true;
}

} // namespace conventions
