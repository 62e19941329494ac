// lib/conventions' checker: clean over the catalogue, it finds each kind of
// slip a translator can make, and each finding says what to edit: the entry
// of a shared text that departs, placeholders, the characters to write.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "lib/catalogue/host_contract.h"
#include "lib/catalogue/rule_file.h"
#include "lib/conventions/conventions.h"
#include "lib/text/utf.h"
#include "tests/support/findings.h"
#include "tests/support/report.h"
#include "tests/support/source_tree.h"

namespace {

using catalogue::Entry;
using catalogue::Rule;

// An empty result means check() had nothing to report. Otherwise each finding shows its place, key
// and problem, such as "catalogue/fixture.def:7: GetTrMnuFile: ...", and the tests below search or
// compare that wording.
std::string findings_of(std::span<const Entry> entries) {
  return support::finding_lines(conventions::check(entries, source_rules()));
}

// The failure message is the findings themselves, so a broken rule in the compiled catalogue can
// be located from the test output alone.
TEST(Conventions, CatalogueKeepsThem) {
  const std::string found = findings_of(catalogue::compiled());
  EXPECT_TRUE(found.empty()) << found;
}

struct Slip {
  const char* key;
  std::u16string_view text;
  const char* problem; // a fragment of the finding
  // Compared as well as the fragment, so a finding of some other rule that happens to use the same
  // words does not satisfy the row.
  catalogue::Rule rule;
};

// The kinds the slips' keys have in the tables: field labels and messages
// are judged as what they are.
catalogue::Kind kind_of_slip(std::string_view key) {
  // GetTrLblWidth is the one fixture key treated as a field label. GetTrLblScale shares its prefix
  // but falls through to Item, and the rows that expect "is no field label" of it depend on that.
  // A slip on another field label needs its key added here.
  if (key == "GetTrLblWidth")
    return catalogue::Kind::FieldLabel;
  if (key.starts_with("GetTrDlg"))
    return catalogue::Kind::Message;
  // The order of the tests does not matter, since no key matches two of them. Malformed keys such
  // as GetTrXyzFile also end as Item, which leaves the key itself as the thing at fault.
  return key.starts_with("GetTrFmt") ? catalogue::Kind::FormatString : catalogue::Kind::Item;
}

TEST(Conventions, EachSlipIsFoundAndNamed) {
  // Each row plants one slip, though the checker may find more in it. The text with a zero unit
  // gives its length, 5, because a view made from the bare literal would stop at the zero and hold
  // just "Fa". The smiley is written as its two UTF-16 surrogates and has to be reported as the
  // single character U+1F600.
  const Slip slips[] = {
      {"GetTrMnuFile", u"Fail\u2026", "U+2026", Rule::Character},
      {"GetTrMnuFile", u"Fa\u00a0il", "U+00A0", Rule::Character},
      {"GetTrMnuFile", u"Fa\til", "U+0009", Rule::Character},
      {"GetTrMnuFile", u"Fail\n", "line feed", Rule::LineFeed},
      {"GetTrMnuFile", u"\xd83d\xde00", "U+1F600", Rule::Character},
      {"GetTrMnuFile", std::u16string_view(u"Fa\0il", 5), "zero code unit", Rule::ZeroUnit},
      {"GetTrMnuFile", u"Fail...", "three dots", Rule::Ellipsis},
      {"GetTrMnuFile", u" Fail", "begins with a space", Rule::LeadingSpace},
      {"GetTrMnuFile", u"Fail ", "ends with a space", Rule::TrailingSpace},
      {"GetTrMnuFile", u"Sulge  kõik", "two spaces", Rule::DoubleSpace},
      {"GetTrMnuFile", u"fail", "lower-case", Rule::LowerCaseStart},
      {"GetTrMnuFile", u"Fail.", "full stop", Rule::FullStop},
      {"GetTrMnuFile", u"Fail ?", "question mark outside", Rule::QuestionOutsideMessages},
      {"GetTrDlgMain2", u"Kas jätkata?", "question mark without a space", Rule::UnspacedMark},
      {"GetTrDlgMain2", u"Jätka!", "exclamation mark without a space", Rule::UnspacedMark},
      {"GetTrMnuFile", u"Fail :", "is no field label", Rule::NotFieldLabel},
      {"GetTrLblWidth", u"Laius:", "colon without a space", Rule::UnspacedColon},
      // the kind, not the text, says which labels are field labels
      {"GetTrLblWidth", u"Laius", "GetTrLblWidth is a field label: a field label ends in \" :\"",
       Rule::FieldLabelEnd},
      {"GetTrLblScale", u"Mõõtkava :",
       "GetTrLblScale is no field label: only field labels end in \" :\"", Rule::NotFieldLabel},
      {"GetTrLblScale", u"Mõõtkava:",
       "a colon without a space before it; GetTrLblScale is no field label, and only field labels "
       "end in \" :\"",
       Rule::UnspacedColon},
      {"GetTrMnuFile", u"&Fail", "ampersand", Rule::Ampersand},
      {"GetTrMnuFile", u"Tarnavo'i fail", "apostrophe", Rule::Apostrophe},
      {"GetTrMnuFile", u"45\u00b0", "degree sign", Rule::DegreeSign},
      {"GetTrMnuFile", u"Re\u017eiim", "letter ž", Rule::ZCaron},
      {"GetTrMnuFile", u"Fail \"nimi\"", "double quote", Rule::StrayQuote},
      {"GetTrMnuFile", u"<Fail", "angle bracket", Rule::AngleBracket},
      {"GetTrMnuFile", u"Fail\rTeine", "line break", Rule::BreakOutsideMessages},
      {"GetTrDlgMain1", u"Pilt\r", "begins or ends with a line break", Rule::BreakAtEdge},
      {"GetTrDlgMain1", u"Pilt \rmuudetud.", "space beside it", Rule::SpaceByBreak},
      {"GetTrDlgMain1", u"Pilt\r\rmuudetud.", "empty line", Rule::EmptyLine},
      {"GetTrMnuFile", u"", "empty", Rule::EmptyText},
      {"GetTrFmtOpacity", u"Läbipaistmatus : %d%", "percent sign that begins no directive",
       Rule::BarePercent},
      {"GetTrFmtOpacity", u"Läbipaistmatus : %i%%", "percent sign that begins no directive",
       Rule::BarePercent},
      {"GetTrFmtOpacity", u"Läbipaistmatus : %s%%",
       "the host passes %d, the text has %s: %d missing, %s extra", Rule::Placeholders},
      {"GetTrFmtInfoSel2", u"%d,%d ==> %d,%d (W=%d)",
       "the host passes %d %d %d %d %d %d, the text has %d %d %d %d %d: %d missing",
       Rule::Placeholders},
      {"GetTrMnuFile", u"Fail %d", "no arguments", Rule::NoArguments},
      {"GetTrMnuFile", u"Fail 100%", "percent sign", Rule::BarePercent},
      {"GetTrMnuFile",
       std::u16string_view(u"XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"
                           u"XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"
                           u"XXXXXXXXXXXXXXXXXXXXXXXXX"),
       "more than 144", Rule::TextLength},
      {"GetTrMnuFile_", u"Fail", "key grammar", Rule::IrregularKey},
      {"GetTrXyzFile", u"Fail", "key grammar", Rule::IrregularKey},
      {"GetTrMnufile", u"Fail", "key grammar", Rule::IrregularKey},
      {"GetTrMnu", u"Fail", "key grammar", Rule::IrregularKey},
  };
  for (const Slip& s : slips) {
    const Entry entry{s.key, s.text, "catalogue/fixture.def", 7, false, kind_of_slip(s.key)};
    // The findings are kept as objects for the rule comparison and also rendered to lines, which
    // serve the second expectation and the failure messages.
    const std::vector<catalogue::Finding> all = conventions::check({&entry, 1}, source_rules());
    const std::string found = support::finding_lines(all);
    // the finding holds its rule, whatever its words
    EXPECT_TRUE(std::any_of(all.begin(), all.end(),
                            [&](const catalogue::Finding& f) {
                              // Rule, line and fragment must meet in one finding. Three findings
                              // that each satisfied one of the conditions would not do. Further
                              // findings for the same text are tolerated.
                              return f.rule == s.rule && f.line == 7 &&
                                     f.problem.find(s.problem) != std::string::npos;
                            }))
        << "expected a finding of " << catalogue::rule_name(s.rule) << " saying \"" << s.problem
        << "\" for " << report::quoted(s.text) << "\n"
        << found;
    // Checks the rendered form on its own: the place, then the key, then the problem, which is
    // what a translator reads to find the entry.
    EXPECT_NE(found.find(std::string("catalogue/fixture.def:7: ") + s.key + ": "),
              std::string::npos)
        << s.key << " " << report::quoted(s.text) << "\n"
        << found;
  }
}

// The counterpart of the slips: texts of a shape refused elsewhere pass under the keys that are
// allowed them. "&Jah" is accepted for GetDlgYes, while "&Fail" under GetTrMnuFile is an ampersand
// finding, and "mai" may begin in lower case under GetTrMonMay where "fail" may not.
TEST(Conventions, NamedExceptionsPass) {
  const Entry allowed[] = {
      {"GetTrMonMay", u"mai", "f", 1},
      {"GetTrDlgPath2", u"Kas salvestada?", "f", 2},
      {"GetTrMnuSelRatio5", u"16:9", "f", 3},
      {"GetTrFmtHue", u"Toon : %d\u00b0", "f", 4},
      {"GetDlgYes", u"&Jah", "f", 5},
      {"GetTrLblPct", u"%", "f", 6},
      {"GetShpMsgStreamError", u"Vigane andmefail.", "f", 7},
      {"GetTrLblbatchSuccess", u"Valmis !", "f", 8},
      {"GetTrLblRGB_BGR", u"RGB ==> BGR", "f", 9},
      {"GetTrLblCustomSize", u"<Kohandatud>", "f", 10},
      {"GetTrFmtBadFormat", u"Vale !\rÕige on <%s>", "f", 11},
      {"GetOeMsgErrorSaving", u"Faili \"%s\" ei saa salvestada.", "f", 12},
  };
  std::string found;
  // These twelve entries are a small part of a catalogue, so findings placed in any file but "f"
  // are passed over and only what is said of the entries themselves counts.
  for (const auto& f : conventions::check(allowed, source_rules()))
    if (f.file == "f")
      found += f.key + ": " + f.problem + "\n";
  // Comparing with an empty string, rather than counting, makes a failure print the key and
  // problem of each exception that no longer passes.
  EXPECT_EQ(found, "");
}

TEST(Conventions, KeysEqualIgnoringCaseOrTextsSharedUnlistedAreFound) {
  const Entry twice[] = {
      {"GetTrMnuFile", u"Fail", "f", 1}, {"GetTrMnuFILE", u"Teine", "f", 2},
      {"GetTrMnuNew", u"Fail", "f", 3},  {"GetTrBtnOk", u"OK", "f", 4},
      {"GetDlgOk", u"Olgu", "f", 5},
  };
  // The expectations look for each finding by itself, so others that this small list provokes do
  // no harm. In the first two pairs the later entry is the one reported, and it names the earlier.
  const std::string found = findings_of(twice);
  EXPECT_NE(found.find("GetTrMnuFILE: key differs only in case from GetTrMnuFile"), found.npos)
      << found;
  EXPECT_NE(found.find("GetTrMnuNew: same text as GetTrMnuFile"), found.npos) << found;
  EXPECT_NE(found.find("GetDlgOk: listed as sharing a text with GetTrBtnOk"), found.npos) << found;
}

// The keys that the conventions' fixtures name: the allowances of one rule,
// and the texts to which the host passes an argument of one kind ("" for any).
std::vector<std::string_view> allowed(std::string_view rule) {
  // Read at the first call and kept until the program ends, so the views of its names that are
  // handed out below stay good after the function returns.
  static const std::vector<catalogue::RuleCall> calls = [] {
    std::vector<catalogue::Finding> problems;
    auto all = catalogue::read_rule_calls(ZEVIK_SOURCE_DIR, conventions::kExceptionFile, "ALLOW",
                                          "kk", "ALLOW(Rule, Key)", problems);
    // A problem in the exception file fails whichever test makes the first call, as the list is
    // not read again. It has to be EXPECT: an ASSERT returns nothing, which a lambda with a result
    // cannot do.
    EXPECT_TRUE(problems.empty()) << support::finding_lines(problems);
    return all;
  }();
  std::vector<std::string_view> keys;
  // The first argument is the rule and the second the key, so a line ALLOW(FullStop, SomeKey) adds
  // SomeKey for "FullStop". A rule name that no line uses gives an empty list, not a failure.
  for (const catalogue::RuleCall& c : calls)
    if (c.arguments[0].name == rule)
      keys.push_back(c.arguments[1].name);
  return keys;
}

std::vector<std::string_view> passed(std::string_view kind) {
  std::vector<std::string_view> keys;
  for (const catalogue::HostCall& c : catalogue::host_calls()) {
    // An empty kind is settled here: any call with arguments passes, and the loop below is then
    // not entered. A call without arguments fails here and has nothing to loop over.
    bool passes = kind.empty() && !c.arguments.empty();
    // The arguments are one string of kinds parted by spaces. With "s d f2" and kind "d", the
    // first token is "s"; the step moves to the space at 1, the body skips to 2, and "d" matches.
    // After the last token find() gives npos, which ends the loop.
    for (std::size_t at = 0; at < c.arguments.size() && !passes; at = c.arguments.find(' ', at)) {
      // Adds one when standing on a separator and nothing at the very first token, which has no
      // space before it.
      at += c.arguments[at] == ' ';
      // Whole tokens are compared, so asking for "f" does not bring in the "f2" calls; the figures
      // for %f and %.2f are kept apart by this. At the last token the length comes out huge, and
      // substr() cuts it to the end.
      passes = c.arguments.substr(at, c.arguments.find(' ', at) - at) == kind;
    }
    if (passes)
      keys.push_back(c.key);
  }
  return keys;
}

// A figure that the scheme states for the whole catalogue, and where the
// scheme puts the texts it counts: in families (key prefixes) and in keys it
// names, each of which has to count when `named_all_count`.
struct Figure {
  std::string rule;
  int expected;
  // How often one text counts: 0 if not at all, 1 for a yes-or-no question, or the number of
  // occurrences. The found figure is the sum over the record.
  std::function<int(std::u16string_view)> count;
  std::vector<std::string_view> families;
  std::vector<std::string_view> named;
  // False where the named keys are merely those that may count. The percent sign row names each
  // text that takes an argument, and most figures of speech aside, a text with %d need not hold %%
  // too.
  bool named_all_count = true;

  // A family matches as a prefix, a named key only in full. A figure with neither has no home, so
  // each text it counts is reported as not expected.
  bool at_home(std::string_view key) const {
    return std::ranges::any_of(families, [&](auto f) { return key.starts_with(f); }) ||
           std::ranges::find(named, key) != named.end();
  }
};

// "GetTrLblFoo (catalogue/x.def:12)", with how often the text counts if more than once.
std::string listed(const Entry& e, int times = 1) {
  std::string out(e.key);
  out.append(" (").append(e.file).append(":").append(std::to_string(e.line)).append(")");
  if (times > 1)
    out.append(" ").append(std::to_string(times)).append(" times");
  return out;
}

// A changed figure names the keys that changed it: those it counts where the
// scheme puts none, and the named keys it no longer counts. A change that
// these do not account for lies where the scheme allows such texts, and then
// every key it counts there is listed.
std::string why(const Figure& f, int found, std::span<const Entry> counted) {
  // Three lists: counted where the scheme puts none, named but no longer counted, and counted
  // where allowed. The third is gathered on each run but printed only if the first two leave part
  // of the change unexplained.
  std::string outside, missing, home;
  // The net change that the first two lists explain. If 20 texts are expected and 21 found, one
  // new text outside the scheme gives 1, equal to 21 - 20, and the list of allowed texts is left
  // out.
  int accounted = 0;
  auto add = [](std::string& list, const std::string& item) {
    list.append(list.empty() ? "" : ", ").append(item);
  };
  for (const Entry& e : counted) {
    const int n = f.count(e.text);
    const std::string text = std::string(" ").append(report::quoted(e.text));
    if (n > 0 && !f.at_home(e.key)) {
      add(outside, listed(e, n) + text);
      accounted += n;
    } else if (n > 0) {
      // Counted and at home, hence not suspicious by itself, so it does not touch the sum. A text
      // here that went from two line breaks to three shows up only as an unexplained difference.
      home.append("\n  ").append(report::line_of(e.key)).append(text);
    } else if (f.named_all_count && std::ranges::find(f.named, e.key) != f.named.end()) {
      add(missing, listed(e) + text);
      // Takes off one for the key, however often it used to count, since its earlier count is not
      // known here. A key that lost two directives leaves a difference of one, and the allowed
      // texts are then listed as well.
      --accounted;
    }
  }
  std::string out =
      f.rule + ": expected " + std::to_string(f.expected) + ", found " + std::to_string(found);
  if (!outside.empty())
    out += "; not expected: " + outside;
  if (!missing.empty())
    out += "; no longer counted: " + missing;
  if (found - f.expected != accounted)
    out += "; where the scheme allows them, it counts:" + home;
  return out;
}

// The host's texts as its record holds them, each at its line of the record.
std::vector<Entry> host_record() {
  // Shaped as entries so that the counting and reporting code works on the record as it does on
  // the catalogue. The kind is left at its default, which does not matter as the figures look only
  // at text and key.
  std::vector<Entry> all;
  for (const catalogue::HostText& h : source_rules().host.texts)
    all.push_back({h.key, h.text, catalogue::kHostTextFile, h.line, true});
  return all;
}

// The counts of the scheme, over the host's texts as the host ships them: the
// pack's own texts are free to change within the rules, so a count of them
// would hold a translator's edit to today's text. The field labels are a kind.
TEST(Conventions, CatalogueCountsMatchTheScheme) {
  // Makes a counter for one directive. With an empty `which` a text counts once if it has any
  // directive at all; otherwise its occurrences are added up. "Toon : %d%%" gives 1 for "d", 1 for
  // "%", 0 for "s" and 1 for "".
  auto directive = [](std::string_view which) {
    return [which](std::u16string_view t) {
      // %% is matched as a pair, so its second sign cannot be taken for the start of another
      // directive. The group leaves out the leading sign, which is why `which` is "d" or ".2f".
      static const std::regex any("%(\\.2f|[dsf%])");
      // std::regex works on char here, and the directives are plain ASCII, so UTF-8 around them
      // cannot disturb a match. The string needs a name because the iterators point into it.
      const std::string s = text::utf8(t);
      int n = 0;
      for (auto it = std::sregex_iterator(s.begin(), s.end(), any); it != std::sregex_iterator();
           ++it)
        n += which.empty() || (*it)[1].str() == which;
      return which.empty() ? static_cast<int>(n > 0) : n;
    };
  };
  auto breaks = [](std::u16string_view t) {
    return static_cast<int>(std::ranges::count(t, u'\r'));
  };
  // Gives 0 or 1 whatever the number of occurrences, unlike `breaks`: two line breaks in one text
  // add 2 to the line break figure and 1 to the figure of texts that have them.
  auto holds = [](char16_t c) {
    return [c](std::u16string_view t) { return static_cast<int>(t.find(c) != t.npos); };
  };
  auto ends = [](std::u16string_view tail) {
    return [tail](std::u16string_view t) { return static_cast<int>(t.ends_with(tail)); };
  };
  const std::vector<std::string_view> messages = {"GetTrDlg", "GetTrFmt"};
  // A row passes or fails by its total alone. The families and named keys are used by why() to
  // explain a wrong total, so a text that moved from one place to another without changing the sum
  // is not noticed here.
  const Figure figures[] = {
      {"line breaks (\\r)", 36, breaks, messages, {}},
      {"texts with line breaks", 21, holds(u'\r'), messages, {}},
      {"empty texts",
       3,
       [](std::u16string_view t) { return static_cast<int>(t.empty()); },
       {},
       allowed("EmptyText")},
      {"texts ending in a full stop", 32, ends(u"."), {"GetTrDlg"}, allowed("FullStop")},
      {"texts ending in \" ?\"", 19, ends(u" ?"), {"GetTrDlg"}, {}},
      {"texts beginning in lower case",
       20,
       [](std::u16string_view t) {
         return static_cast<int>(!t.empty() && t[0] >= u'a' && t[0] <= u'z');
       },
       {},
       allowed("LowerCaseStart")},
      {"texts with a degree sign", 4, holds(u'\u00b0'), {}, allowed("DegreeSign")},
      {"texts with an apostrophe", 3, holds(u'\''), {}, allowed("Apostrophe")},
      {"texts with directives", 54, directive(""), {}, passed("")},
      {"%d directives", 46, directive("d"), {}, passed("d")},
      {"%s directives", 26, directive("s"), {}, passed("s")},
      {"%% (percent signs)", 12, directive("%"), {}, passed(""), false},
      {"%f directives", 6, directive("f"), {}, passed("f")},
      {"%.2f directives", 5, directive(".2f"), {}, passed("f2")},
  };
  // Built once, then used both for the sums and for the explanation, so the two speak of the same
  // texts.
  const std::vector<Entry> record = host_record();
  for (const Figure& f : figures) {
    int found = 0;
    for (const Entry& e : record)
      found += f.count(e.text);
    if (found != f.expected)
      ADD_FAILURE() << why(f, found, record);
  }
  std::string labels;
  for (const Entry& e : catalogue::compiled())
    if (e.kind == catalogue::Kind::FieldLabel)
      labels.append(labels.empty() ? "" : ", ").append(listed(e));
  // From here on the compiled catalogue is measured, not the host's record, because the kinds are
  // set there.
  EXPECT_EQ(std::ranges::count(catalogue::compiled(), catalogue::Kind::FieldLabel, &Entry::kind),
            35)
      << "the field labels: " << labels;

  // Starts from the first entry, so the catalogue must not be empty. Only a strictly longer text
  // replaces it, which leaves the earliest of several equally long ones.
  const Entry* longest = &catalogue::compiled().front();
  for (const Entry& e : catalogue::compiled())
    if (e.text.size() > longest->text.size())
      longest = &e;
  // Counted in UTF-16 code units, not characters. It is the same 144 that the slip for an overlong
  // text names as its limit, so the longest text just fits.
  EXPECT_EQ(longest->text.size(), 144u) << "the longest text: " << listed(*longest);
  EXPECT_EQ(longest->key, "GetTrFmtImageProperties") << "the longest text: " << listed(*longest);
}

// "lib/conventions/shared_texts.def:LINE" of the group that lists `key`.
std::string group_of(const std::string& key) {
  // A file that cannot be opened yields no lines and ends in the same failure as a key that is in
  // no group.
  std::ifstream in(std::string(ZEVIK_SOURCE_DIR) + "/lib/conventions/shared_texts.def");
  std::string line;
  // Counts from 1, as editors do. The key is looked for with its delimiters, as first, middle or
  // last of the list, so GetTrMnuSave is not found in a longer key that begins with it. The group
  // has to stand on one line.
  for (int number = 1; std::getline(in, line); ++number)
    if (line.starts_with("SAME_TEXT(") &&
        (line.find("(" + key + ",") != line.npos || line.find(" " + key + ",") != line.npos ||
         line.find(" " + key + ")") != line.npos))
      return "lib/conventions/shared_texts.def:" + std::to_string(number);
  ADD_FAILURE() << key << " is in no group";
  return "";
}

// The catalogue with one text replaced: what check() then says.
std::string with_text(std::string_view key, std::u16string_view text) {
  // Works on a copy, so the compiled catalogue stays as it is for the other tests. A key that is
  // not in it changes nothing, and the result is then that of the untouched catalogue.
  std::vector<Entry> entries(catalogue::compiled().begin(), catalogue::compiled().end());
  for (Entry& e : entries)
    if (e.key == key)
      e.text = text;
  return findings_of(entries);
}

// The form in which check() names another holder of a shared text. It takes the text from the
// unaltered entry, so it must not be used for the key whose text a test has replaced.
std::string holder(std::string_view key) {
  const Entry& e = entry_of(key);
  return std::string(key) + " (" + position_of(e) + ", \"" + text::utf8(e.text) + "\")";
}

TEST(Conventions, SharedTextBlamesTheEntryThatDeparts) {
  // Must break no rule of its own and equal no other text in the catalogue, because the comparison
  // for the group of three allows a single finding.
  const std::u16string_view planted = u"Salvesta kohe";
  // in a group of three the two that agree stand, whichever key departs
  for (const char* key : {"GetTrStaSaving", "GetTrMnuSave", "GetTrLblSaving"}) {
    // The other two in the order of the list, which has to be the order the finding gives them in.
    // With GetTrMnuSave planted, that is GetTrStaSaving, then GetTrLblSaving.
    std::string others;
    for (const char* other : {"GetTrStaSaving", "GetTrMnuSave", "GetTrLblSaving"})
      if (std::string_view(other) != key)
        others += (others.empty() ? "" : ", ") + holder(other);
    // Equality, not a search: it also proves that neither of the two entries that still agree is
    // blamed.
    EXPECT_EQ(with_text(key, planted),
              position_of(entry_of(key)) + ": " + key + ": listed as sharing a text with " +
                  others + " in " + group_of(key) +
                  ", but this text is \"Salvesta kohe\": make them equal, or take the key out of "
                  "that line\n");
  }
  // of two, neither is the majority: both lines are named, each with the other's text
  const std::string found = with_text("GetTrBtnCancel", planted);
  EXPECT_NE(found.find(position_of(entry_of("GetTrBtnCancel")) +
                       ": GetTrBtnCancel: listed as sharing a text with " + holder("GetDlgCancel") +
                       " in " + group_of("GetTrBtnCancel")),
            found.npos)
      << found;
  // Written out instead of calling holder(), since this finding has to quote the planted text and
  // holder() would give the one in the catalogue.
  EXPECT_NE(found.find(position_of(entry_of("GetDlgCancel")) +
                       ": GetDlgCancel: listed as sharing a text with GetTrBtnCancel (" +
                       position_of(entry_of("GetTrBtnCancel")) + ", \"Salvesta kohe\")"),
            found.npos)
      << found;
}

TEST(Conventions, PlaceholdersAreNamedInTheTranslatorsNotation) {
  // In the first row nothing is missing or extra, as the same six placeholders appear with %d
  // moved to the front, so the order is what is reported. In "%d %d%%" the %% is no placeholder:
  // two %d against one passed leaves one extra.
  const struct {
    const char* key;
    std::u16string_view text;
    const char* problem;
  } cases[] = {
      {"GetTrFmtExploreProperties", u"%d %s %s %s %s %s",
       "the host passes %s %s %s %s %s %d, the text has %d %s %s %s %s %s: out of order"},
      {"GetTrFmtLevel", u"Tase : %d",
       "the host passes %.2f, the text has %d: %.2f missing, %d extra"},
      {"GetTrDlgPrint1", u"Laius %f", "the host passes %f %f, the text has %f: %f missing"},
      {"GetTrFmtOpacity", u"Läbipaistmatus : %d %d%%",
       "the host passes %d, the text has %d %d: %d extra"},
      {"GetTrFmtOpacity", u"Läbipaistmatus",
       "the host passes %d, the text has no placeholder: %d missing"},
      {"GetTrMnuFile", u"Fail %.2f",
       "text has directives (%.2f), but the host formats it with no "
       "arguments"},
  };
  for (const auto& c : cases) {
    const Entry entry{c.key, c.text, "catalogue/fixture.def", 7};
    const std::string found = findings_of(std::span(&entry, 1));
    // The newline after the problem ties the match to the end of the line, so words added after
    // the expected ones fail the test.
    EXPECT_NE(
        found.find(std::string("catalogue/fixture.def:7: ") + c.key + ": " + c.problem + "\n"),
        found.npos)
        << text::utf8(c.text) << "\n"
        << found;
  }
}

// Each slip is the findings it should be and no more, each with a remedy
// that does not lead to the next finding.
TEST(Conventions, CharactersTranslatorsReachForSayWhatTheCatalogueWrites) {
  // The count is part of each row: a pair of typographic quotes gives two findings, one for each
  // mark, even where both are the same character, while a dash or an ellipsis gives one.
  const struct {
    const char* key;
    std::u16string_view text;
    std::size_t findings;
    const char* advice; // in the first of them
  } cases[] = {
      {"GetTrMnuFile", u"Sulge\u00a0fail", 1,
       "text holds U+00A0, a no-break space, which shows as a plain one, a character the "
       "catalogue does not use: write a plain space"},
      {"GetTrMnuFile", u"Fail\u2013kaust", 1,
       "U+2013 (\u2013), a character the catalogue does "
       "not use: write a hyphen -"},
      {"GetTrMnuFile", u"Fail \u2014 kaust", 1, "write a hyphen -"},
      {"GetTrMnuFile", u"Sulge\tfail", 1,
       "U+0009 (\\t), a character the catalogue does not use: "
       "write a space"},
      {"GetTrMnuFile", u"Bezieri re\u017eiim", 1,
       "the letter \u017e, which only one named text holds: write s, as the host does "
       "(\"resiim\", not \"re\u017eiim\")"},
      {"GetTrDlgMain1", u"Pilti \u201e%s\u201c on muudetud.", 2,
       "write a plain double quote \\\" around the %s placeholder"},
      {"GetTrDlgMain1", u"Pilti \u00ab%s\u00bb on muudetud.", 2,
       "write a plain double quote \\\" around the %s placeholder"},
      {"GetTrMnuFile", u"\u201dFail\u201d", 2,
       "leave it out: only a %s placeholder stands between double quotes"},
      {"GetTrMnuFile", u"Tarnavo\u2019i fail", 1,
       "leave it out: the plain apostrophe only joins a case ending to the product name"},
      {"GetTrMnuFile", u"\u0161abloon", 1,
       "U+0161 (\u0161), a character the catalogue does not use: write sh"},
      {"GetTrMnuFile", u"Ava\u2026", 1,
       "U+2026 (\u2026), a character the catalogue does not use: leave it out: no text carries "
       "an ellipsis, and three dots are not used either"},
      {"GetTrMnuFile", u"Ava...", 1, "three dots: no text carries an ellipsis: leave them out"},
      {"GetTrMnuFile", u"Fail \xd83d\xde00", 1,
       "text holds U+1F600 (\U0001F600), a character the catalogue does not use: leave it out"},
  };
  for (const auto& c : cases) {
    const Entry entry{c.key, c.text, "catalogue/fixture.def", 7};
    std::vector<std::string> at_entry;
    // Keeps the findings at the fixture's own position; any reported elsewhere would spoil the
    // count.
    for (const std::string& line : support::lines_of(findings_of(std::span(&entry, 1))))
      if (line.starts_with("catalogue/fixture.def:7: "))
        at_entry.push_back(line);
    const std::string all = ::testing::PrintToString(at_entry);
    // ASSERT, because front() below must not be called on an empty list. It leaves the whole test
    // at the first wrong count, so later rows are not tried.
    ASSERT_EQ(at_entry.size(), c.findings) << text::utf8(c.text) << "\n" << all;
    EXPECT_NE(at_entry.front().find(c.advice), std::string::npos)
        << text::utf8(c.text) << ": no\n  " << c.advice << "\nin\n  " << at_entry.front();
  }
}

} // namespace
