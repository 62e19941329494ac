// Findings that say what to edit: the entry of a shared-text group that
// departs from the others, placeholders in the translator's notation, the
// characters translators reach for, and tables that are not UTF-8.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "lib/conventions/conventions.h"
#include "lib/text/utf.h"
#include "tests/support/findings.h"
#include "tests/support/source_tree.h"

namespace {

using catalogue::Entry;

// Plants one mistake at a time and compares the wording of the findings that result. Text mistakes
// go straight to conventions::check, either in a copy of the compiled catalogue with one text
// swapped or as a lone entry placed at catalogue/fixture.def:7. Mistakes in how a table is written
// or saved need a SourceTree, a changed copy of the sources that is read again. Positions of real
// entries are looked up, not written out, so the tables can gain or lose lines without breaking
// these tests.
std::string findings_of(std::span<const Entry> entries) {
  return support::finding_lines(conventions::check(entries, source_rules()));
}

// "lib/conventions/shared_texts.def:LINE" of the group that lists `key`.
std::string group_of(const std::string& key) {
  std::ifstream in(std::string(ZEVIK_SOURCE_DIR) + "/lib/conventions/shared_texts.def");
  std::string line;
  // Lines count from 1, as in the findings. The three patterns cover a key that stands first, in
  // the middle or last in its group, and the delimiters on both sides stop GetTrMnuSave from
  // matching a longer key that begins with it. This needs a group to sit on one line with a space
  // after each comma.
  for (int number = 1; std::getline(in, line); ++number)
    if (line.starts_with("SAME_TEXT(") &&
        (line.find("(" + key + ",") != line.npos || line.find(" " + key + ",") != line.npos ||
         line.find(" " + key + ")") != line.npos))
      return "lib/conventions/shared_texts.def:" + std::to_string(number);
  // ADD_FAILURE records the failure without returning, so it can be used in a function that has a
  // result to give.
  ADD_FAILURE() << key << " is in no group";
  return "";
}

// The catalogue with one text replaced: what check() then says.
std::string with_text(std::string_view key, std::u16string_view text) {
  // Works on a copy, so the compiled catalogue stays as it is for the other tests. A key that
  // matches no entry would change nothing, and the result would be the findings on the unchanged
  // catalogue.
  std::vector<Entry> entries(catalogue::compiled().begin(), catalogue::compiled().end());
  for (Entry& e : entries)
    if (e.key == key)
      e.text = text;
  return findings_of(entries);
}

// Builds the form in which a finding cites another entry: the key, then its position and text in
// brackets. The text is always the compiled one, never a planted one.
std::string holder(std::string_view key) {
  const Entry& e = entry_of(key);
  return std::string(key) + " (" + position_of(e) + ", \"" + text::utf8(e.text) + "\")";
}

TEST(Findings, SharedTextBlamesTheEntryThatDeparts) {
  const std::u16string_view planted = u"Salvesta kohe";
  // in a group of three the two that agree stand, whichever key departs
  for (const char* key : {"GetTrStaSaving", "GetTrMnuSave", "GetTrLblSaving"}) {
    // The keys are joined in the order of the list above, and the finding must cite them in that
    // same order. When GetTrMnuSave departs, for example, GetTrStaSaving comes first and
    // GetTrLblSaving second.
    std::string others;
    for (const char* other : {"GetTrStaSaving", "GetTrMnuSave", "GetTrLblSaving"})
      if (std::string_view(other) != key)
        others += (others.empty() ? "" : ", ") + holder(other);
    // Compares the whole output, so the two entries that agree must get no finding, and the
    // planted text must break no other rule.
    EXPECT_EQ(with_text(key, planted),
              position_of(entry_of(key)) + ": " + key + ": listed as sharing a text with " +
                  others + " in " + group_of(key) +
                  ", but this text is \"Salvesta kohe\": make them equal, or take the key out of "
                  "that line\n");
  }
  // of two, neither is the majority: both lines are named, each with the other's text
  const std::string found = with_text("GetTrBtnCancel", planted);
  // Two findings are expected here, so each is searched for in the output.
  EXPECT_NE(found.find(position_of(entry_of("GetTrBtnCancel")) +
                       ": GetTrBtnCancel: listed as sharing a text with " + holder("GetDlgCancel") +
                       " in " + group_of("GetTrBtnCancel")),
            found.npos)
      << found;
  // Written out by hand because holder() would quote the compiled text of GetTrBtnCancel, while
  // the finding must quote the planted one.
  EXPECT_NE(found.find(position_of(entry_of("GetDlgCancel")) +
                       ": GetDlgCancel: listed as sharing a text with GetTrBtnCancel (" +
                       position_of(entry_of("GetTrBtnCancel")) + ", \"Salvesta kohe\")"),
            found.npos)
      << found;
}

// The keys are real ones, because what the host passes depends on the key. The first case has the
// right placeholders in the wrong order, so none is missing or extra. In the opacity case %%
// prints a percent sign and takes no argument, so the text counts as %d %d, one more than the host
// passes.
TEST(Findings, PlaceholdersAreNamedInTheTranslatorsNotation) {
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
    // File and line are made up; the finding has to repeat them as its position.
    const Entry entry{c.key, c.text, "catalogue/fixture.def", 7};
    const std::string found = findings_of(std::span(&entry, 1));
    // Searched for, not compared whole, so other findings on the lone entry do no harm. The
    // newline at the end makes sure that nothing follows the expected wording.
    EXPECT_NE(
        found.find(std::string("catalogue/fixture.def:7: ") + c.key + ": " + c.problem + "\n"),
        found.npos)
        << text::utf8(c.text) << "\n"
        << found;
  }
}

// Each slip is the findings it should be and no more, each with a remedy
// that does not lead to the next finding.
TEST(Findings, CharactersTranslatorsReachForSayWhatTheCatalogueWrites) {
  // The count matters as much as the advice: a text with a pair of wrong quotation marks expects
  // two findings. The last row writes one character as two UTF-16 units, D83D and DE00, which join
  // to 10000 + F400 + 200 = 1F600 in hexadecimal, and it must give one finding, not one for each
  // half.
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
    // Only lines at the fixture's own position count; a finding reported at another place says
    // nothing about the slip.
    std::vector<std::string> at_entry;
    for (const std::string& line : support::lines_of(findings_of(std::span(&entry, 1))))
      if (line.starts_with("catalogue/fixture.def:7: "))
        at_entry.push_back(line);
    const std::string all = ::testing::PrintToString(at_entry);
    // Fatal, because front() below needs at least one finding, and each row expects one or more.
    ASSERT_EQ(at_entry.size(), c.findings) << text::utf8(c.text) << "\n" << all;
    EXPECT_NE(at_entry.front().find(c.advice), std::string::npos)
        << text::utf8(c.text) << ": no\n  " << c.advice << "\nin\n  " << at_entry.front();
  }
}

// This slip spoils the table's syntax, so it can be planted only in a source file, not in a
// finished entry. The comparison is with the whole output: the broken line must not also be
// reported for its trailing space or for departing from the host's text.
TEST(Findings, AnUnescapedQuoteSaysToWriteItEscaped) {
  const SourceTree tree("findings_quote");
  const Entry& e = entry_of("GetTrMnuFile");
  tree.replace(std::string(e.file), "ENTRY(GetTrMnuFile, u\"Fail\")",
               "ENTRY(GetTrMnuFile, u\"Fail \"uus\" \")");
  EXPECT_EQ(tree.problems(), position_of(e) +
                                 ": GetTrMnuFile: a double quote inside the text ends it early: "
                                 "write a double quote in a text as \\\"\n");
}

// UTF-8 to Windows-1252 for the letters the catalogue uses, all below U+0100.
std::string as_windows_1252(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    // The lead bytes C2 and C3 begin the two-byte forms of U+0080 to U+00FF. The lead's low two
    // bits and the next byte's low six make the single byte: for ä, C3 A4 gives C0 | 24 = E4. The
    // ++i takes the second byte, so the loop does not copy it again. From U+00A0 up, Windows-1252
    // has the same numbers as Unicode; below that this sum would not hold.
    if (c == 0xC2 || c == 0xC3)
      out += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
    else
      out += utf8[i];
  }
  return out;
}

TEST(Findings, ATableSavedAsWindows1252IsOneFindingAndReadsTheSame) {
  const std::string table = "catalogue/menu_filter.def";
  const SourceTree tree("findings_1252");
  const std::string original = tree.read(table);
  // A table of plain ASCII has the same bytes in both encodings, so without such a letter there
  // would be nothing to find.
  ASSERT_NE(original.find("\xC3\xA4"), original.npos) << "the fixture needs a table with ä";
  tree.write(table, as_windows_1252(original));

  const catalogue::Sources sources = catalogue::read_sources(tree.root());
  ASSERT_EQ(sources.problems.size(), 1u) << sources.problems.back().problem;
  const catalogue::Finding& f = sources.problems.front();
  EXPECT_EQ(f.file, table);
  EXPECT_EQ(f.problem,
            "the table is not saved as UTF-8 (it reads as Windows-1252): save it as UTF-8");
  // every entry still stands, with its text: nothing else to report
  const auto compiled = catalogue::compiled();
  // Fatal, because the loop pairs the two lists by index.
  ASSERT_EQ(sources.entries.size(), compiled.size());
  // Table lines count from 1, so 0 can mean that no line has been found yet.
  int first_with_letters = 0;
  for (std::size_t i = 0; i < compiled.size(); ++i) {
    EXPECT_EQ(text::utf8(sources.entries[i].text), text::utf8(compiled[i].text))
        << position_of(compiled[i]) << " " << compiled[i].key;
    // In UTF-8 a letter from U+0080 to U+00FF starts with C2 or C3, so finding either byte is
    // enough. The first such entry of the resaved table gives the line that the finding must name.
    if (!first_with_letters && compiled[i].file == table &&
        text::utf8(compiled[i].text).find_first_of("\xC2\xC3") != std::string::npos)
      first_with_letters = compiled[i].line;
  }
  EXPECT_EQ(f.line, first_with_letters);
}

} // namespace
