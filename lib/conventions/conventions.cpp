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
#include "lib/catalogue/identity.h"
#include "lib/text/notation.h"
#include "lib/text/utf.h"

namespace conventions {
namespace {

using catalogue::Entry;
using catalogue::Finding;
using catalogue::kMaxLength;
using catalogue::Rule;

bool is_field_label(const Entry& e) { return e.kind == catalogue::Kind::FieldLabel; }
bool is_dialog_message(std::string_view key) { return key.starts_with("GetTrDlg"); }
bool is_format_string(std::string_view key) { return key.starts_with("GetTrFmt"); }

// Just these letters count as lower case; a text that starts with another, such as é, passes the
// rule on its first letter.
bool is_lower_case(char16_t c) {
  return (c >= u'a' && c <= u'z') || c == u'ä' || c == u'õ' || c == u'ö' || c == u'ü' ||
         c == u'ž' || c == u'ð';
}

// Gathers the findings of one run of check(). The check_ methods do not depend on one another and
// each adds to `findings`, so one entry can break several rules at once. The rules are held by
// reference and must outlive the Checker.
class Checker {
public:
  explicit Checker(const Rules& r) : rules(r) {}
  const Rules& rules;
  std::vector<Finding> findings;

  void report(const Entry& e, Rule rule, std::string problem) {
    // Key and file are copied into strings of the finding's own, so it can outlive the entry.
    findings.push_back({std::string(e.key), std::string(e.file), e.line, rule, std::move(problem)});
  }
  // A finding in the rule's own words.
  void report(const Entry& e, Rule rule) { report(e, rule, std::string(rule_words(rule))); }

  void check_key(const Entry& e) {
    // Static, so the pattern is built once and not for each key. It wants a known prefix, then a
    // capital, then letters or digits: GetTrMnuOpen matches, GetTrMnuopen does not.
    static const std::regex grammar(
        "Get(Tr(Mnu|Lbl|Fmt|Dlg|Dld|Hnt|Btn|Sta|Mon|Prn|Plg)|Dlg|Mnu|Oe|Flt|Shp)[A-Z][A-Za-z0-9]*");
    const std::string key(e.key);
    // the grammar only for a key of a key's length: the matcher recurses per character
    if (key.size() < 8 || key.size() > 29)
      report(e, Rule::KeyLength);
    else if (!rules.allowed(Rule::IrregularKey, e.key) && !std::regex_match(key, grammar))
      report(e, Rule::IrregularKey);
  }

  // Looks at the text unit by unit, with a finding for each bad character, then once for each
  // restricted character. A text that is too long is still examined to its end.
  void check_characters(const Entry& e) {
    const std::u16string_view t = e.text;
    const bool credit = e.key == catalogue::kCreditKey;
    if (t.size() > kMaxLength)
      report(e, Rule::TextLength,
             "text is " + std::to_string(t.size()) + " code units long, more than " +
                 std::to_string(kMaxLength));
    for (std::size_t i = 0; i < t.size(); ++i) {
      const char16_t c = t[i];
      // The bound on i + 1 keeps a high surrogate at the very end from reading past the text; it
      // is then reported as a lone one.
      const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < t.size() && t[i + 1] >= 0xDC00 &&
                        t[i + 1] <= 0xDFFF;
      if (c == 0)
        report(e, Rule::ZeroUnit);
      else if (pair) { // one character, one finding
        // The halves are joined as UTF-16 defines: D83D DE00 gives 10000 + (3D << 10) + 200 =
        // 1F600, in hexadecimal. Skipping the second half afterwards keeps it from being reported
        // as a lone surrogate.
        report(e, Rule::Character,
               unused_character(0x10000 + ((c - 0xD800) << 10) + (t[i + 1] - 0xDC00),
                                t.substr(i, 2), t, false));
        ++i;
      } else if (c >= 0xD800 && c <= 0xDFFF)
        report(e, Rule::Character,
               "text holds a lone surrogate code unit " + text::code_point(c) +
                   ", which is no character: leave it out");
      else if (c == u'\n')
        report(e, Rule::LineFeed);
      else if (!in_character_set(c) && !(credit && is_windows_1252_letter(c)))
        report(e, Rule::Character,
               unused_character(c, t.substr(i, 1), t, rules.allowed(Rule::Apostrophe, e.key)));
    }
    // a person's name may hold any letter of Windows-1252, and an apostrophe
    if (credit)
      return;
    struct Restricted {
      char16_t c;
      Rule rule;
    };
    // Characters that a text may hold only if its key is excepted from the rule beside them.
    // However often one occurs, the text gets one finding for it.
    static constexpr Restricted kRestricted[] = {
        {u'\u00b0', Rule::DegreeSign}, {u'\'', Rule::Apostrophe}, {u'&', Rule::Ampersand},
        {u'ž', Rule::ZCaron},          {u'\u00f0', Rule::Eth},
    };
    for (const Restricted& r : kRestricted)
      if (t.find(r.c) != std::u16string_view::npos && !rules.allowed(r.rule, e.key))
        report(e, r.rule, "text holds " + std::string(rule_words(r.rule)));
  }

  void check_layout(const Entry& e) {
    const std::u16string_view t = e.text;
    // Must come first and return: front() and back() below are undefined for an empty text.
    if (t.empty()) {
      if (!rules.allowed(Rule::EmptyText, e.key))
        report(e, Rule::EmptyText);
      return;
    }
    if (t.front() == kBreak || t.back() == kBreak)
      report(e, Rule::BreakAtEdge);
    if (t.find(u" \r") != t.npos || t.find(u"\r ") != t.npos)
      report(e, Rule::SpaceByBreak);
    if (t.find(kBreak) != t.npos && !is_dialog_message(e.key) && !is_format_string(e.key))
      report(e, Rule::BreakOutsideMessages);
    // Two breaks in a row make an empty line, which an exception can allow. Three are refused for
    // every key, and then the empty line is not reported as well.
    if (t.find(u"\r\r\r") != t.npos)
      report(e, Rule::ThreeBreaks);
    else if (t.find(u"\r\r") != t.npos && !rules.allowed(Rule::EmptyLine, e.key))
      report(e, Rule::EmptyLine);
    // The tests for the two ends are separate, so a text of a single space gets both findings.
    if (t.front() == u' ')
      report(e, Rule::LeadingSpace);
    if (t.back() == u' ')
      report(e, Rule::TrailingSpace);
    if (t.find(u"  ") != t.npos)
      report(e, Rule::DoubleSpace);
    if (is_lower_case(t.front()) && !rules.allowed(Rule::LowerCaseStart, e.key))
      report(e, Rule::LowerCaseStart);
  }

  void check_punctuation(const Entry& e) {
    const std::u16string_view t = e.text;
    for (std::size_t i = 0; i < t.size(); ++i) {
      // False for the first character, so a mark that opens the text counts as unspaced. In "Sure
      // ?!" the question mark passes, but the exclamation mark follows it directly and is
      // reported.
      const bool spaced = i > 0 && t[i - 1] == u' ';
      // The wording depends on where the colon stands: within the text the rule alone is given, at
      // the end also whether this key is a field label.
      if (t[i] == u':' && !spaced && !rules.allowed(Rule::UnspacedColon, e.key))
        report(e, Rule::UnspacedColon,
               std::string(rule_words(Rule::UnspacedColon)) +
                   (i + 1 < t.size()    ? ""
                    : is_field_label(e) ? "; a field label ends in \" :\""
                                        : "; " + std::string(e.key) +
                                              " is no field label, and only field labels end "
                                              "in \" :\""));
      if ((t[i] == u'?' || t[i] == u'!') && !spaced && !rules.allowed(Rule::UnspacedMark, e.key))
        report(e, Rule::UnspacedMark,
               std::string("a ") + (t[i] == u'?' ? "question" : "exclamation") +
                   " mark without a space before it");
    }
    if (t.find(u'?') != t.npos && !is_dialog_message(e.key))
      report(e, Rule::QuestionOutsideMessages);
    // the kind says which labels are field labels, never the text
    if (t.ends_with(u" :") && !is_field_label(e))
      report(e, Rule::NotFieldLabel,
             std::string(e.key) +
                 " is no field label: " + std::string(rule_words(Rule::NotFieldLabel)));
    else if (is_field_label(e) && !t.ends_with(u" :") && !t.ends_with(u':'))
      report(e, Rule::FieldLabelEnd,
             std::string(e.key) +
                 " is a field label: " + std::string(rule_words(Rule::FieldLabelEnd)));
    // three dots at the end are the ellipsis finding alone
    if (t.ends_with(u'.') && !t.ends_with(u"...") && !is_dialog_message(e.key) &&
        !rules.allowed(Rule::FullStop, e.key))
      report(e, Rule::FullStop);
    if (t.find(u"...") != t.npos)
      report(e, Rule::Ellipsis);
    if (!quotes_enclose_placeholders(t))
      report(e, Rule::StrayQuote);
    if (!angle_brackets_paired(t))
      report(e, Rule::AngleBracket);
  }

  // Compares the directives found in the text with the arguments the host passes for the key. The
  // comparison is of the whole sequence, so a missing, extra or swapped directive is a finding.
  void check_directives(const Entry& e) {
    bool any = false, bad = false;
    const std::string kinds = arguments_of(e.text, any, bad);
    // The exception for a bare percent sign holds only while the text has no directives; beside
    // one, the sign is reported even for an excepted key.
    if (bad && !(rules.allowed(Rule::BarePercent, e.key) && !any))
      report(e, Rule::BarePercent);
    const catalogue::HostCall* call = catalogue::host_call(e.key);
    if (call && kinds != call->arguments)
      report(e, Rule::Placeholders, placeholder_problem(call->arguments, kinds));
    else if (!call && any)
      report(e, Rule::NoArguments,
             "text has directives (" + catalogue::in_notation(kinds) +
                 "), but the host formats it with no arguments");
  }
};

} // namespace

bool is_key_form(const Finding& f) {
  return f.rule == Rule::KeyLength || f.rule == Rule::IrregularKey;
}

// Goes through the entries once for the rules that concern one entry, then applies those that need
// them all: shared texts, and host calls that no entry serves.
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

    // The first key of each folded form stays in the map, and later spellings are reported against
    // it. With GetTrMnuOpen and then GetTrMnuOPen, the finding stands at the second.
    const std::string folded = catalogue::folded(e.key);
    // a key declared twice is the key contract's finding (check_keys)
    if (auto [it, fresh] = by_folded_key.emplace(folded, &e); !fresh && it->second->key != e.key)
      checker.report(e, Rule::CaseTwin,
                     "key differs only in case from " + std::string(it->second->key));
    keys.insert(e.key);
  }
  check_shared(entries, rules, checker.findings);
  // No entry exists to carry this finding, so it points at the call's line in the host contract.
  for (const catalogue::HostCall& c : catalogue::host_calls())
    if (!keys.count(c.key))
      checker.findings.push_back({std::string(c.key), catalogue::kHostContractFile, c.line,
                                  Rule::MissingCall, std::string(rule_words(Rule::MissingCall))});
  return checker.findings;
}

} // namespace conventions
