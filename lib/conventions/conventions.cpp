// The rules of the catalogue's keys and texts, with their named exceptions.
#include "lib/conventions/conventions.h"
#include "lib/conventions/rules.h"

#include <algorithm>
#include <cstdio>
#include <regex>
#include <unordered_map>
#include <unordered_set>

#include "lib/catalogue/host_contract.h"
#include "lib/catalogue/host_keys.h"
#include "lib/text/notation.h"
#include "lib/text/utf.h"

namespace conventions {
namespace {

using catalogue::Entry;
using catalogue::Finding;
using catalogue::kMaxLength;

constexpr std::string_view kKeyLength = "key is not 8 to 29 characters long";
constexpr std::string_view kKeyGrammar =
    "key follows neither the key grammar (Get, Tr, a family code, an item in capitalised "
    "English words) nor the list of irregular keys";

bool is_label(std::string_view key) {
  return key.starts_with("GetTrLbl") || key.starts_with("GetTrlLbl") || key == "GetTrButtonsSize" ||
         key.starts_with("GetTrCharSpacing");
}
bool is_dialog_message(std::string_view key) { return key.starts_with("GetTrDlg"); }
bool is_format_string(std::string_view key) { return key.starts_with("GetTrFmt"); }

bool is_lower_case(char16_t c) {
  return (c >= u'a' && c <= u'z') || c == u'ä' || c == u'õ' || c == u'ö' || c == u'ü' ||
         c == u'ž' || c == u'ð';
}

class Checker {
public:
  explicit Checker(const Rules& r) : rules(r) {}
  const Rules& rules;
  std::vector<Finding> findings;

  void report(const Entry& e, std::string problem) {
    findings.push_back({std::string(e.key), std::string(e.file), e.line, std::move(problem)});
  }

  void check_key(const Entry& e) {
    static const std::regex grammar(
        "Get(Tr(Mnu|Lbl|Fmt|Dlg|Dld|Hnt|Btn|Sta|Mon|Prn|Plg)|Dlg|Mnu|Oe|Flt|Shp)[A-Z][A-Za-z0-9]*");
    const std::string key(e.key);
    // the grammar only for a key of a key's length: the matcher recurses per character
    if (key.size() < 8 || key.size() > 29)
      report(e, std::string(kKeyLength));
    else if (!rules.allowed("IrregularKey", e.key) && !std::regex_match(key, grammar))
      report(e, std::string(kKeyGrammar));
  }

  void check_characters(const Entry& e) {
    const std::u16string_view t = e.text;
    if (t.size() > kMaxLength)
      report(e, "text is " + std::to_string(t.size()) + " code units long, more than " +
                    std::to_string(kMaxLength));
    for (std::size_t i = 0; i < t.size(); ++i) {
      const char16_t c = t[i];
      const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < t.size() && t[i + 1] >= 0xDC00 &&
                        t[i + 1] <= 0xDFFF;
      if (c == 0)
        report(e, "text holds a zero code unit");
      else if (pair) { // one character, one finding
        report(e, unused_character(0x10000 + ((c - 0xD800) << 10) + (t[i + 1] - 0xDC00),
                                   t.substr(i, 2), t, false));
        ++i;
      } else if (c >= 0xD800 && c <= 0xDFFF)
        report(e, "text holds a lone surrogate code unit " + text::code_point(c) +
                      ", which is no character: leave it out");
      else if (c == u'\n')
        report(e, "text holds a line feed: a line break is a single carriage return, \\r");
      else if (!in_character_set(c))
        report(e, unused_character(c, t.substr(i, 1), t, rules.allowed("Apostrophe", e.key)));
    }
    struct Restricted {
      char16_t c;
      std::string_view rule;
      const char* problem;
    };
    static constexpr Restricted kRestricted[] = {
        {u'\u00b0', "DegreeSign", "a degree sign, which only the angle texts hold"},
        {u'\'', "Apostrophe",
         "an apostrophe, which only joins a case ending to the product name in the named texts"},
        {u'&', "Ampersand", "an ampersand, which only the message-box accelerators use"},
        {u'ž', "ZCaron",
         "the letter ž, which only one named text holds: write s, as the host does "
         "(\"resiim\", not \"režiim\")"},
        {u'\u00f0', "Eth", "the letter ð, which only the retouch tool's hint holds"},
    };
    for (const Restricted& r : kRestricted)
      if (t.find(r.c) != std::u16string_view::npos && !rules.allowed(r.rule, e.key))
        report(e, std::string("text holds ") + r.problem);
  }

  void check_layout(const Entry& e) {
    const std::u16string_view t = e.text;
    if (t.empty()) {
      if (!rules.allowed("EmptyText", e.key))
        report(e, "text is empty");
      return;
    }
    if (t.front() == kBreak || t.back() == kBreak)
      report(e, "text begins or ends with a line break");
    if (t.find(u" \r") != t.npos || t.find(u"\r ") != t.npos)
      report(e, "a line break has a space beside it");
    if (t.find(kBreak) != t.npos && !is_dialog_message(e.key) && !is_format_string(e.key))
      report(e, "text has a line break, which only dialog messages and format strings have");
    if (t.find(u"\r\r\r") != t.npos)
      report(e, "text has three line breaks in a row");
    else if (t.find(u"\r\r") != t.npos && !rules.allowed("EmptyLine", e.key))
      report(e, "text has an empty line (two line breaks in a row), which only the property "
                "texts have");
    if (t.front() == u' ')
      report(e, "text begins with a space");
    if (t.back() == u' ')
      report(e, "text ends with a space");
    if (t.find(u"  ") != t.npos)
      report(e, "text has two spaces in a row");
    if (is_lower_case(t.front()) && !rules.allowed("LowerCaseStart", e.key))
      report(e, "text begins with a lower-case letter; only unit words, month names and "
                "the named blend mode do");
  }

  void check_punctuation(const Entry& e) {
    const std::u16string_view t = e.text;
    for (std::size_t i = 0; i < t.size(); ++i) {
      const bool spaced = i > 0 && t[i - 1] == u' ';
      if (t[i] == u':' && !spaced && !rules.allowed("UnspacedColon", e.key))
        report(e, "a colon without a space before it; labels end in \" :\"");
      if ((t[i] == u'?' || t[i] == u'!') && !spaced && !rules.allowed("UnspacedMark", e.key))
        report(e, std::string("a ") + (t[i] == u'?' ? "question" : "exclamation") +
                      " mark without a space before it");
    }
    if (t.find(u'?') != t.npos && !is_dialog_message(e.key))
      report(e, "a question mark outside the dialog messages");
    if (t.ends_with(u" :") && !is_label(e.key))
      report(e, "ends in \" :\" like a field label, but is not a label");
    // three dots at the end are the ellipsis finding alone
    if (t.ends_with(u'.') && !t.ends_with(u"...") && !is_dialog_message(e.key) &&
        !rules.allowed("FullStop", e.key))
      report(e, "ends in a full stop, which only messages do");
    if (t.find(u"...") != t.npos)
      report(e, "three dots: no text carries an ellipsis: leave them out");
    if (!quotes_enclose_placeholders(t))
      report(e, "a double quote that does not enclose a %s placeholder");
    if (!angle_brackets_paired(t))
      report(e, "an angle bracket outside a pseudo-item \"<...>\", a bracketed placeholder "
                "or the arrow \"==>\"");
  }

  void check_directives(const Entry& e) {
    bool any = false, bad = false;
    const std::string kinds = arguments_of(e.text, any, bad);
    if (bad && !(rules.allowed("BarePercent", e.key) && !any))
      report(e, "a percent sign that begins no directive: the directives are %d %s %f %.2f, "
                "and a literal percent sign is written %%");
    const catalogue::HostCall* call = catalogue::host_call(e.key);
    if (call && kinds != call->arguments)
      report(e, placeholder_problem(call->arguments, kinds));
    else if (!call && any)
      report(e, "text has directives (" + catalogue::in_notation(kinds) +
                    "), but the host formats it with no arguments");
  }
};

} // namespace

bool is_key_form(const Finding& f) { return f.problem == kKeyLength || f.problem == kKeyGrammar; }

std::vector<Finding> check(std::span<const Entry> entries, const Rules& rules) {
  Checker checker(rules);
  std::unordered_map<std::string, const Entry*> by_folded_key;
  std::unordered_set<std::string_view> keys;
  for (const Entry& e : entries) {
    checker.check_key(e);
    checker.check_characters(e);
    checker.check_layout(e);
    checker.check_punctuation(e);
    checker.check_directives(e);

    const std::string folded = catalogue::folded(e.key);
    // a key declared twice is the key contract's finding (check_keys)
    if (auto [it, fresh] = by_folded_key.emplace(folded, &e); !fresh && it->second->key != e.key)
      checker.report(e, "key differs only in case from " + std::string(it->second->key));
    keys.insert(e.key);
  }
  check_shared(entries, rules, checker.findings);
  for (const catalogue::HostCall& c : catalogue::host_calls())
    if (!keys.count(c.key))
      checker.findings.push_back({std::string(c.key), catalogue::kHostContractFile, c.line,
                                  "the host calls this key, but the catalogue lacks it"});
  return checker.findings;
}

} // namespace conventions
