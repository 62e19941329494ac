// lib/conventions' rule of the host's texts: each stands as the host ships it
// unless a departure names it, and the identity entries keep the forms that
// check and the configure step share.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "lib/catalogue/host_texts.h"
#include "lib/catalogue/identity.h"
#include "lib/conventions/conventions.h"
#include "lib/text/notation.h"
#include "lib/text/utf.h"
#include "tests/support/files.h"
#include "tests/support/findings.h"
#include "tests/support/report.h"
#include "tests/support/run.h"
#include "tests/support/source_tree.h"
#include "tests/support/tree_rules.h"

namespace {

namespace fs = std::filesystem;
using catalogue::Entry;

std::string host_line(std::string_view key) {
  const catalogue::HostText* h = host_text(key);
  EXPECT_NE(h, nullptr) << key;
  return h ? "lib/catalogue/host_texts.def:" + std::to_string(h->line) : "";
}

// Every text the host fixes stands in the catalogue as the host ships it, in
// the catalogue's order, and no other text is recorded as the host's.
TEST(HostTexts, TheCatalogueHoldsEveryTextTheHostFixes) {
  EXPECT_EQ(support::host_record_breaks(catalogue::compiled(), source_rules()), "");
  // of the 938 catalogue texts, 360 are the pack's own; of the eight identity
  // entries, five are the host's, two keep forms and the credit is free
  EXPECT_EQ(source_rules().host.texts.size(), 583u);
  for (const catalogue::IdentityForm& f : catalogue::identity_forms())
    EXPECT_EQ(host_text(f.key), nullptr) << f.key;
}

TEST(HostTexts, AChangedTextOfTheHostsIsAFindingWithBothTextsAndWhatToDo) {
  const Entry changed[] = {{"GetTrMnuFile", u"Faili", "catalogue/x.def", 3, true},
                           {"GetTrDlgMain1", u"Pilt \"%s\"\n", "catalogue/x.def", 4, true}};
  EXPECT_EQ(support::finding_lines(conventions::check_host_texts(
                changed, conventions::Rules(source_rules().host, {}))),
            "catalogue/x.def:3: GetTrMnuFile: the host fixes this text as \"Fail\" (" +
                host_line("GetTrMnuFile") +
                "), but the table has \"Faili\": write the host's text back, or name the "
                "departure and its reason in lib/conventions/departures.def\n"
                "catalogue/x.def:4: GetTrDlgMain1: the host fixes this text as \"Pilti \\\"%s\\\" "
                "on muudetud.\" (" +
                host_line("GetTrDlgMain1") +
                "), but the table has \"Pilt \\\"%s\\\"\\n\": write the host's text back, or name "
                "the departure and its reason in lib/conventions/departures.def\n");
}

TEST(HostTexts, ADepartureNamedOnPurposeStandsForItsTextAlone) {
  const conventions::Rules named(source_rules().host,
                                 {{"GetTrMnuFile", u"Toimik", "the host's word is wrong here", 7},
                                  {"GetTrMnuNew", u"Uus", "a text of the pack's own", 8}});
  const struct {
    std::u16string_view text;
    std::string says; // empty: no finding at the entry
  } cases[] = {
      {u"Toimik", ""},
      {u"Faili", "GetTrMnuFile: the host fixes this text as \"Fail\" (" +
                     host_line("GetTrMnuFile") +
                     ") and lib/conventions/departures.def:7 names the departure \"Toimik\", but "
                     "the table has \"Faili\": write one of the two"},
      {u"Fail", "GetTrMnuFile: holds the host's text \"Fail\", but "
                "lib/conventions/departures.def:7 names a departure to \"Toimik\": take that line "
                "out"},
  };
  // the departure of a text that is the pack's own is a finding of its own line
  const std::string needless = "lib/conventions/departures.def:8: GetTrMnuNew: names a departure, "
                               "but the host fixes no text for this key: the pack's own texts "
                               "need none\n";
  for (const auto& c : cases) {
    const Entry entry{"GetTrMnuFile", c.text, "catalogue/x.def", 3, true};
    EXPECT_EQ(support::finding_lines(conventions::check_host_texts({&entry, 1}, named)),
              (c.says.empty() ? "" : "catalogue/x.def:3: " + c.says + "\n") + needless)
        << report::quoted(c.text);
  }
  EXPECT_EQ(conventions::host_text_problem("GetTrMnuFile", u"Toimik", named), "");
  EXPECT_NE(conventions::host_text_problem("GetTrMnuFile", u"Toimik", source_rules()), "");
}

// The host's record is compiled into the tools, and a tree's copy is held to
// it: a line taken out, a text changed, the file emptied, left with comments
// only or saved with CR-only line ends is a finding, never a rule switched off.
TEST(HostTexts, ATreesCopyIsHeldToTheHostsRecord) {
  const auto recorded = catalogue::recorded_host_texts();
  ASSERT_EQ(recorded.size(), source_rules().host.texts.size());
  for (std::size_t i = 0; i < recorded.size(); ++i) {
    EXPECT_EQ(recorded[i].key, source_rules().host.texts[i].key);
    EXPECT_EQ(recorded[i].text, source_rules().host.texts[i].text) << recorded[i].key;
    EXPECT_EQ(recorded[i].line, source_rules().host.texts[i].line) << recorded[i].key;
  }
  const std::string file = catalogue::kHostTextFile, line = host_line("GetTrMnuFile");
  const std::string departure = "; a departure is named in lib/conventions/departures.def\n";
  const std::string none = file + ":1: the file records none of the host's " +
                           std::to_string(recorded.size()) +
                           " texts: put the release's lines back" + departure;
  const struct {
    const char* what;
    std::string from, to; // in the tree's copy; "" for all of it
    std::string findings;
  } kCases[] = {
      {"a line taken out", "HOST_TEXT(GetTrMnuFile, u\"Fail\")\n", "",
       line +
           ": GetTrMnuFile: the host's text for GetTrMnuFile is no longer recorded: put the "
           "line back, HOST_TEXT(GetTrMnuFile, u\"Fail\")" +
           departure},
      {"a text changed", "HOST_TEXT(GetTrMnuFile, u\"Fail\")",
       "HOST_TEXT(GetTrMnuFile, u\"Faili\")",
       line +
           ": GetTrMnuFile: the host's text for GetTrMnuFile is \"Fail\", but this line "
           "records \"Faili\": write the host's text back" +
           departure},
      {"emptied", "", "", none},
      {"comments only", "", "// nothing recorded\n", none},
      {"CR-only line ends", "", "\r",
       file +
           ":1: a CR stands here without a LF after it: save the file with LF or CR LF line "
           "ends\n" +
           none},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const SourceTree tree("host_record");
    std::string copy = tree.read(file);
    if (c.from.empty() && c.to == "\r")
      std::replace(copy.begin(), copy.end(), '\n', '\r');
    else if (c.from.empty())
      copy = c.to;
    else
      copy.replace(copy.find(c.from), c.from.size(), c.to);
    tree.write(file, copy);
    // the table's text changed too: the tree's copy no longer guards it
    tree.replace(std::string(entry_of("GetTrMnuFile").file), "(GetTrMnuFile, u\"Fail\",",
                 "(GetTrMnuFile, u\"Faili\",");
    EXPECT_EQ(support::finding_lines(conventions::Rules(tree.root()).problems), c.findings);
  }
}

// A table line is marked HOST exactly when the host's record fixes its text:
// either slip is a finding at the line that says which macro to write.
TEST(HostTexts, TheLineSaysWhetherTheHostFixesItsText) {
  const Entry unmarked{"GetTrMnuFile", u"Fail", "catalogue/x.def", 3, false};
  const Entry marked{"GetTrMnuQuarkPlanted", u"Uus", "catalogue/x.def", 4, true};
  const Entry lines[] = {unmarked, marked};
  EXPECT_EQ(support::finding_lines(conventions::check_host_texts(lines, source_rules())),
            "catalogue/x.def:3: GetTrMnuFile: GetTrMnuFile's text is the host's (" +
                host_line("GetTrMnuFile") +
                "): write HOST(GetTrMnuFile, ...) instead of ENTRY\n"
                "catalogue/x.def:4: GetTrMnuQuarkPlanted: GetTrMnuQuarkPlanted's text is the "
                "pack's own: the host fixes none for it (lib/catalogue/host_texts.def): write "
                "ENTRY(GetTrMnuQuarkPlanted, ...) instead of HOST\n");
  for (const Entry& e : catalogue::compiled())
    EXPECT_EQ(e.host, host_text(e.key) != nullptr) << position_of(e) << ": " << e.key;
}

// The pack's own texts are free to change; the host's are not.
TEST(HostTexts, TheTextsThePackWroteChangeFreely) {
  std::vector<Entry> entries(catalogue::compiled().begin(), catalogue::compiled().end());
  std::size_t own = 0;
  for (Entry& e : entries)
    if (!host_text(e.key) && !catalogue::identity_form(e.key))
      e.text = u"Uus tekst", ++own;
  EXPECT_EQ(own, 361u); // and the credit
  EXPECT_EQ(support::finding_lines(conventions::check_host_texts(entries, source_rules())), "");
}

struct Form {
  const char* key;
  std::u16string_view text;
  bool keeps;
};

// Each identity entry in and out of its form, or held as the host's text; a
// version is one the configure step takes exactly when check takes it.
TEST(IdentityForms, EachEntryInAndOutOfItsForm) {
  const Form forms[] = {
      {"GetTrDate", u"15/09/2005", true},
      {"GetTrDate", u"29/02/2024", true},
      {"GetTrDate", u"29/02/2000", true}, // a leap year, every 400 years
      {"GetTrDate", u"29/02/1900", false},
      {"GetTrDate", u"29/02/2023", false},
      {"GetTrDate", u"31/02/2005", false},
      {"GetTrDate", u"31/04/2005", false},
      {"GetTrDate", u"00/09/2005", false},
      {"GetTrDate", u"15/13/2005", false},
      {"GetTrDate", u"15/09/0000", false},
      {"GetTrDate", u"2005-09-15", false},
      {"GetTrDate", u"5/9/2005", false},
      {"GetTrDate", u"15/09/2005 ", false},
      {"GetTrVersion", u"1.5", true},
      {"GetTrVersion", u"10.12", true},
      {"GetTrVersion", u"9999.9999", true},
      {"GetTrVersion", u"12345.1", false},
      {"GetTrVersion", u"1.5/../x", false},
      {"GetTrVersion", u"1", false},
      {"GetTrVersion", u"1.5.0", false},
      {"GetTrVersion", u"v1.5", false},
      {"GetTrVersion", u"", false},
      {"GetCompatibility", u"2.0", true},
      {"GetCompatibility", u"3.0", false}, // the host's level, not a release fact
      {"GetCompatibility", u"2", false},
      {"GetTrCode", u"ET", true},
      {"GetTrCode", u"EN", false},
      {"GetTrCode", u"et", false},
      {"GetTrLanguage", u"Eesti/Estonian", true},
      {"GetTrLanguage", u"Eesti", false},
      {"GetTrLanguage", u"Eesti / Estonian", false},
      {"GetTrCharset", u"", true},
      {"GetTrCharset", u"ANSI", false},
      {"GetTrDefaultFont", u"Arial", false},
      {"GetTrTranslation", u"Mari Maasikas", true},
      {"GetTrTranslation", u"Jaan Tamm", true}, // the credit is free
      {"GetTrMnuFile", u"Fail", true},
      {"GetTrMnuFile", u"Faiz", false}, // of the same length
      {"GetTrMnuNew", u"Uus", true},    // the pack's own
  };
  for (const Form& f : forms) {
    const std::string problem = conventions::host_text_problem(f.key, f.text, source_rules());
    EXPECT_EQ(problem.empty(), f.keeps)
        << f.key << " " << report::quoted(f.text) << ": " << problem;
  }
  const std::optional<catalogue::Date> d = catalogue::date_of(u"29/02/2024");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->day * 1000000 + d->month * 10000 + d->year, 29022024);

  // the configure step reads the version with the same form, and stops where check finds
  const fs::path tree = support::scratch() / "version_form";
  fs::create_directories(tree / "cmake");
  fs::create_directories(tree / "entry");
  fs::create_directories(tree / "lib/catalogue");
  const fs::path source = ZEVIK_SOURCE_DIR;
  for (const char* file : {"cmake/version.cmake", "lib/catalogue/identity_forms.def"})
    fs::copy_file(source / file, tree / file, fs::copy_options::overwrite_existing);
  std::ofstream(tree / "cmake/read.cmake")
      << "include(${CMAKE_CURRENT_LIST_DIR}/version.cmake)\nmessage(\"${ZEVIK_VERSION}\")\n";
  for (const Form& f : forms) {
    if (std::string_view(f.key) != "GetTrVersion")
      continue;
    std::ofstream(tree / "entry/identity.def")
        << "ENTRY(GetTrVersion, u\"" << text::notation(f.text, true)
        << "\", Identity, \"the pack's version\")\n";
    const support::Outcome run =
        support::run({"cmake", "-P", (tree / "cmake/read.cmake").string()});
    EXPECT_EQ(run.status == 0, f.keeps) << report::quoted(f.text) << ": " << run.err;
    if (f.keeps) {
      EXPECT_EQ(run.err, text::utf8(f.text) + "\n");
    }
  }
}

} // namespace
