// packtool export and import, run on copies of the catalogue tree: a PO file
// out, edited as a translator's tool would, and back into the tables.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "lib/catalogue/entry.h"
#include "lib/catalogue/host_keys.h"
#include "lib/catalogue/host_texts.h"
#include "lib/catalogue/sources.h"
#include "lib/conventions/conventions.h"
#include "lib/po/po.h"
#include "lib/po/reading.h"
#include "lib/po/tree.h"
#include "lib/text/notation.h"
#include "lib/text/utf.h"
#include "tests/support/files.h"
#include "tests/support/po_edit.h"
#include "tests/support/po_files.h"
#include "tests/support/run.h"
#include "tests/support/source_tree.h"
#include "tests/support/tree_rules.h"

namespace {

namespace fs = std::filesystem;

using support::lines_of;
using support::Outcome;

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, text.npos) << from;
  return at == text.npos ? text : text.replace(at, from.size(), to);
}

// The number of the first line of the PO file that starts with `start`.
int named_po_line(const std::string& po, const std::string& start) {
  const std::vector<std::string> lines = lines_of(po);
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].starts_with(start))
      return static_cast<int>(i + 1);
  return 0;
}

// The line of the PO file that a "FILE:LINE: KEY: ..." message names.
std::string named_line(const std::string& po, const std::string& message) {
  const std::size_t colon = message.find(".po:");
  if (colon == message.npos || colon + 4 >= message.size() || !std::isdigit(message[colon + 4]))
    return "";
  const int n = std::stoi(message.substr(colon + 4));
  const std::vector<std::string> lines = lines_of(po);
  return n >= 1 && static_cast<std::size_t>(n) <= lines.size() ? lines[n - 1] : "";
}

TEST_F(PoFiles, ExportThenImportLeavesTheTreeByteIdentical) {
  const auto before = support::tree_contents(tree_);
  const std::string po = exported();
  exported("own.po", false);
  ASSERT_EQ(
      tool({"export", tree_.string(), "--template", "-o", (dir_ / "template.pot").string()}).status,
      0);
  for (const char* name : {"export.po", "own.po", "template.pot"}) {
    const Outcome r = imported(support::read_file(dir_ / name), name);
    EXPECT_EQ(r.status, 0) << name << '\n' << r.out << r.err;
    EXPECT_EQ(support::tree_contents(tree_), before) << name;
  }
  // to standard output, later, the same bytes
  const Outcome r = tool({"export", tree_.string(), "--all"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, po);
}

// The revision date comes from SOURCE_DATE_EPOCH or from the pack's own
// GetTrDate, never from the clock; a date it cannot read is wrong input.
TEST_F(PoFiles, TheRevisionDateIsTheSourcesNotTheClocks) {
  const catalogue::SourceEntry date = source("GetTrDate");
  std::string now = text::utf8(date.text);
  const auto dated = [&](const std::string& text) {
    tree_copy_.replace(date.file, "ENTRY(GetTrDate, u\"" + now + '"',
                       "ENTRY(GetTrDate, u\"" + text + '"');
    now = text;
  };
  const auto revision = [](const std::string& po) {
    const std::size_t at = po.find("PO-Revision-Date: ");
    return at == po.npos ? po : po.substr(at, po.find('\\', at) - at);
  };
  dated("29/02/2004");
  const struct {
    const char* epoch;
    const char* expected;
  } kDates[] = {
      {"", "PO-Revision-Date: 2004-02-29 00:00+0000"},
      {"0", "PO-Revision-Date: 1970-01-01 00:00+0000"},
      {"1126742400", "PO-Revision-Date: 2005-09-15 00:00+0000"},
  };
  for (const auto& d : kDates) {
    const Outcome r = tool({"export", tree_.string()}, d.epoch);
    EXPECT_EQ(r.status, 0) << d.epoch << ": " << r.err;
    EXPECT_EQ(revision(r.out), d.expected) << "SOURCE_DATE_EPOCH=" << d.epoch;
  }
  for (const char* epoch : {"yesterday", "-1", "99999999999999999999"}) {
    const Outcome r = tool({"export", tree_.string()}, epoch);
    EXPECT_EQ(r.status, 2) << epoch;
    EXPECT_EQ(r.err, "packtool: SOURCE_DATE_EPOCH is not a count of seconds since 1970\n") << epoch;
  }
  for (const char* text : {"2005-09-15", "30/02/2005", "15/13/2005", ""}) {
    dated(text);
    const Outcome r = tool({"export", tree_.string()});
    EXPECT_EQ(r.status, 2) << text << '\n' << r.out;
    EXPECT_EQ(r.err, "packtool: " + date.file + ':' + std::to_string(date.line) +
                         ": GetTrDate: not a date as DD/MM/YYYY, which the PO file's revision "
                         "date comes from\n")
        << text;
  }
}

TEST_F(PoFiles, MsgfmtAcceptsTheExportAndCatchesDirectivesDroppedOrReordered) {
  const std::string po = exported();
  // its status, and what it says besides the \r warnings the guide names
  const auto msgfmt = [&](const std::string& text, std::string* said = nullptr) {
    support::write_file(dir_ / "msgfmt.po", text);
    const Outcome r = support::run(
        {"msgfmt", "--check", "-o", (dir_ / "msgfmt.mo").string(), (dir_ / "msgfmt.po").string()});
    if (said)
      for (const std::string& line : lines_of(r.err))
        if (line.find("should not contain the '\\r' escape sequence") == line.npos)
          *said += line + '\n';
    return r.status;
  };
  ASSERT_EQ(tool({"export", tree_.string(), "--template", "-o", (dir_ / "t.pot").string()}).status,
            0);
  for (const auto& [name, text] : {std::pair{"the export", po},
                                   std::pair{"the template", support::read_file(dir_ / "t.pot")}}) {
    std::string said;
    EXPECT_EQ(msgfmt(text, &said), 0) << name;
    EXPECT_EQ(said, "") << name;
  }
  const struct {
    const char* key;
    const char* msgstr;
  } kBroken[] = {
      {"GetTrFmtOpacity", "Läbipaistmatus : %%"}, // %d dropped
      {"GetTrFmtExploreProperties",
       "Faili nimi : %s\\rKaust : %s\\rMõõtmed : %s\\r\\rFaili suurus : %d\\rKuupäev : "
       "%s\\r\\rPiltide arv kaustas: %s"}, // the integer swapped with a text
  };
  for (const auto& b : kBroken)
    EXPECT_NE(msgfmt(with_msgstr(po, b.key, b.msgstr)), 0) << b.key << ": " << b.msgstr;
}

TEST_F(PoFiles, ExportCarriesWhatATranslatorNeeds) {
  const std::string po = exported();
  EXPECT_NE(po.find("\"Project-Id-Version: Zevik11_ET " + text::utf8(source("GetTrVersion").text) +
                    "\\n\""),
            po.npos);
  EXPECT_NE(po.find("\"Language: et\\n\""), po.npos);
  // each entry's comments, flags and context, as they stand before its msgid
  const struct {
    const char* key;
    const char* expected;
  } kEntries[] = {
      {"GetTrFmtInfoSel2", "#. the host passes: %d (an integer), %d (an integer), %d (an integer), "
                           "%d (an integer), %d (an integer), %d (an integer), in this order\n"},
      {"GetTrFmtOpacity", "#, c-format\n"},
      {"GetTrFmtOpacity", "#. %% is a percent sign shown as it is\n"},
      {"GetTrLblPct", "#, no-c-format\n"},
      {"GetTrBtnOk", "#. the host's own text: keep it as the host ships it (an "
                     "import refuses a change unless lib/conventions/departures.def names it)\n#. "
                     "same text as GetDlgOk: keep them the same\n"},
      {"GetTrMnuSave", "#. same text as GetTrStaSaving, GetTrLblSaving: keep them the same\n"},
      {"GetTrLblWidth", "#. field label: ends in \" :\"\n"},
      {"GetTrMnuFile", "#. at most 144 UTF-16 code units\n"},
  };
  // the texts that must stay empty are left out, and no comment lists an empty call
  for (const char* key : {"GetTrCharset", "GetTrDefaultFont", "GetTrFmtFileDate"})
    EXPECT_EQ(po.find("msgctxt \"" + std::string(key) + "\""), po.npos) << key;
  EXPECT_EQ(po.find("#. , in this order"), po.npos);
  EXPECT_EQ(po.find("#. in this order"), po.npos);
  for (const auto& e : kEntries) {
    const catalogue::SourceEntry entry = source(e.key);
    const std::string where = entry.file + ':' + std::to_string(entry.line);
    const std::size_t context = po.find("msgctxt \"" + std::string(e.key) + "\"\n");
    ASSERT_NE(context, po.npos) << e.key;
    const std::size_t begin = po.rfind("\n\n", context) + 2;
    const std::string block = po.substr(begin, context - begin);
    EXPECT_NE(block.find(e.expected), block.npos)
        << e.key << " (" << where << "): expected \"" << e.expected << "\" among\n"
        << block;
    EXPECT_NE(block.find("#: " + where + "\n"), block.npos) << e.key << ":\n" << block;
  }
  // every entry: its English sense, kind and place, and the caption a sub-menu item completes,
  // each as its table line gives it
  for (const catalogue::SourceEntry& e : catalogue::read_sources(tree_).entries) {
    const std::size_t context = po.find("msgctxt \"" + e.key + "\"\n");
    if (e.text.empty() || context == po.npos)
      continue;
    const std::size_t begin = po.rfind("\n\n", context) + 2;
    const std::string block = po.substr(begin, context - begin);
    std::string expected = "#. English: " + e.sense +
                           "\n#. kind: " + std::string(catalogue::kind_name(e.kind)) +
                           (e.place.empty() ? "" : "; place: " + e.place) + "\n";
    if (!e.caption.empty())
      expected += "#. completes the sub-menu caption " + e.caption + ", " +
                  text::in_quotes(source(e.caption).text) + "\n";
    EXPECT_TRUE(block.starts_with(expected))
        << e.file << ':' << e.line << ": " << e.key << ": expected\n"
        << expected << "at the start of\n"
        << block;
    // whose it is: the host's are marked so, the pack's own so (an identity entry says whose)
    EXPECT_EQ(block.find("#. the pack's own text: free to change\n") != block.npos,
              !e.host && e.kind != catalogue::Kind::Identity)
        << e.file << ':' << e.line << ": " << e.key << ":\n"
        << block;
  }
}

// `text` as a table line writes it, u"..." in the tables' notation.
std::string literal(std::u16string_view text) { return "u\"" + text::notation(text, true) + "\""; }

TEST_F(PoFiles, AnEditLandsOnExactlyItsTableLines) {
  const auto before = support::tree_contents(tree_);
  // two texts of the pack's own, in two tables
  const catalogue::SourceEntry made = source("GetTrMnuNew"), blur = source("GetTrMnuBlurMore");
  ASSERT_NE(made.file, blur.file);
  const Outcome r =
      imported(with_msgstr(with_msgstr(exported(), "GetTrMnuNew", "Uue pildi tegemine"),
                           "GetTrMnuBlurMore", "Tugevam udustamine"));
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "2 texts changed in 2 tables, 0 left alone, no findings\n");
  const auto after = support::tree_contents(tree_);
  for (const auto& [file, bytes] : before) {
    const std::vector<std::string> was = lines_of(bytes), is = lines_of(after.at(file));
    ASSERT_EQ(was.size(), is.size()) << file;
    for (std::size_t n = 0; n < was.size(); ++n) {
      const int line = static_cast<int>(n) + 1;
      if (file == made.file && line == made.line)
        EXPECT_EQ(is[n], replaced(was[n], literal(made.text), "u\"Uue pildi tegemine\""))
            << file << ':' << line;
      else if (file == blur.file && line == blur.line)
        EXPECT_EQ(is[n], replaced(was[n], literal(blur.text), "u\"Tugevam udustamine\""))
            << file << ':' << line;
      else
        EXPECT_EQ(is[n], was[n]) << file << ':' << line;
    }
  }
}

// Each escape of PO notation lands as the code unit it stands for; a
// backslash or a tab, which no text may hold, in the import's plan.
TEST_F(PoFiles, TranslationsComeBackCodeUnitForCodeUnit) {
  struct Text {
    const char* key;
    const char* msgstr; // in PO notation
    std::u16string text;
  };
  // texts of the pack's own: the plan holds them whatever check finds in them
  const Text kTexts[] = {
      {"GetTrMnuRevert", "Pilti \\\"%s\\\" on\\rmuudetud.", u"Pilti \"%s\" on\rmuudetud."},
      {"GetTrMnuPrint", "Läbipaistvus : 100%% - %d%%", u"Läbipaistvus : 100%% - %d%%"},
      {"GetTrMnuSaveAs", "C:\\\\Fail\\tõ", u"C:\\Fail\tõ"},
  };
  const auto text_of = [&](const Text& t) {
    return t.key + std::string(" (") + source(t.key).file + ':' +
           std::to_string(source(t.key).line) + "): \"" + text::utf8(source(t.key).text) +
           "\", expected \"" + text::utf8(t.text) + '"';
  };
  std::string po = exported();
  for (const auto& t : kTexts)
    po = with_msgstr(po, t.key, t.msgstr);
  const po::Tree tree(tree_);
  const po::Plan plan = po::plan_import(tree, po, "edited.po");
  EXPECT_EQ(plan.result.changed, 3u);
  for (const auto& t : kTexts) {
    const catalogue::SourceEntry e = source(t.key);
    ASSERT_TRUE(plan.rewritten.count(e.file)) << t.key;
    std::u16string now;
    for (const catalogue::SourceEntry& n :
         catalogue::parse_table(tree_, e.file, plan.rewritten.at(e.file)).entries)
      if (n.key == t.key)
        now = n.text;
    EXPECT_EQ(now, t.text) << t.key << " (" << e.file << ':' << e.line << "): \"" << text::utf8(now)
                           << "\", expected \"" << text::utf8(t.text) << '"';
  }
  // through the tool, each where a text may hold it: a line break only in a
  // message, quotes round a %s and a literal percent sign only where the host
  // formats the text. No text of the pack's own is either, so three of the
  // host's are taken back after the tables strayed from them.
  tree_copy_.replace(source("GetTrDlgGlb6").file, "tuleb praegune muutmine", "tuleb muutmine");
  tree_copy_.replace(source("GetTrDlgMain1").file, "u\"Pilti \\\"%s\\\" on muudetud.\"",
                     "u\"Pilt \\\"%s\\\" on muudetud.\"");
  tree_copy_.replace(source("GetTrFmtOpacity").file, "u\"Läbipaistmatus : %d%%\"",
                     "u\"Läbipaistvus : %d%%\"");
  const Text kLanding[] = {
      {"GetTrDlgGlb6",
       "Enne jätkamist tuleb praegune muutmine lõpetada.\\r(Kontekstmenüü, klahvid Enter või Esc)",
       u"Enne jätkamist tuleb praegune muutmine lõpetada.\r(Kontekstmenüü, klahvid Enter või Esc)"},
      {"GetTrDlgMain1", "Pilti \\\"%s\\\" on muudetud.", u"Pilti \"%s\" on muudetud."},
      {"GetTrFmtOpacity", "Läbipaistmatus : %d%%", u"Läbipaistmatus : %d%%"},
  };
  po = exported();
  for (const auto& t : kLanding)
    po = with_msgstr(po, t.key, t.msgstr);
  const Outcome r = imported(po);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "3 texts changed in 2 tables, 0 left alone, no findings\n");
  for (const auto& t : kLanding)
    EXPECT_EQ(source(t.key).text, t.text) << text_of(t);
  // a second round trip changes nothing
  const auto now = support::tree_contents(tree_);
  EXPECT_EQ(imported(exported("again.po"), "again.po").status, 0);
  EXPECT_EQ(support::tree_contents(tree_), now);
}

TEST_F(PoFiles, ACrLfTableKeepsItsLineEnds) {
  const fs::path table = tree_ / "catalogue/menu_filter.def";
  std::string crlf;
  for (const std::string& line : lines_of(support::read_file(table)))
    crlf += line + "\r\n";
  support::write_file(table, crlf);
  const catalogue::SourceEntry e = source("GetTrMnuBlurMore");
  const Outcome r = imported(with_msgstr(exported(), "GetTrMnuBlurMore", "Tugevam udustamine"));
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string is = support::read_file(table);
  std::vector<std::string> expected = lines_of(crlf);
  expected[e.line - 1] = replaced(expected[e.line - 1], literal(e.text), "u\"Tugevam udustamine\"");
  std::string joined;
  for (const std::string& line : expected)
    joined += line + '\n';
  EXPECT_EQ(is, joined);
}

TEST_F(PoFiles, FuzzyAndUntranslatedEntriesAreLeftAloneAndListed) {
  const auto before = support::tree_contents(tree_);
  std::string po = with_msgstr(exported(), "GetTrMnuFile", "Toimik");
  po = replaced(po, "msgctxt \"GetTrMnuFile\"", "#, fuzzy\nmsgctxt \"GetTrMnuFile\"");
  po = with_msgstr(po, "GetTrMnuOpen", "");
  // one line says how many; --verbose lists each
  const Outcome summed = imported(po);
  EXPECT_EQ(summed.status, 0) << summed.err;
  EXPECT_EQ(lines_of(summed.out),
            (std::vector<std::string>{
                (dir_ / "edited.po").string() +
                    ": 2 entries left alone (1 with no translation, 1 marked fuzzy; --verbose "
                    "lists each)",
                "0 texts changed in 0 tables, 2 left alone, no findings"}));
  const Outcome r = tool({"import", "--verbose", (dir_ / "edited.po").string(), tree_.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(support::tree_contents(tree_), before);
  for (const auto& [key, why] :
       {std::pair{"GetTrMnuFile", "marked fuzzy"}, std::pair{"GetTrMnuOpen", "no translation"}}) {
    std::string listed;
    for (const std::string& line : lines_of(r.out))
      if (line.find(std::string(": ") + key + ": left alone: " + why) != line.npos)
        listed = line;
    EXPECT_NE(listed, "") << key << " not listed:\n" << r.out;
    EXPECT_EQ(named_line(po, listed), "msgctxt \"" + std::string(key) + "\"") << listed;
  }
}

// Every refusal leaves the tree's bytes as they were: a file that is no PO
// file of the catalogue with status 2 and one line naming the PO line; an
// entry that cannot land with status 1 and every such entry listed, each with
// its PO line and its table line.
TEST_F(PoFiles, WrongInputIsRefusedAndNothingIsWritten) {
  // a valid edit ahead of each fault: a partial import would write it
  const std::string po = with_msgstr(exported(), "GetTrMnuNew", "Uue pildi tegemine");
  const auto before = support::tree_contents(tree_);
  // the entries edited are the pack's own, whose texts may change
  const std::string revert =
      source("GetTrMnuRevert").file + ':' + std::to_string(source("GetTrMnuRevert").line);
  const std::string made =
      source("GetTrMnuNew").file + ':' + std::to_string(source("GetTrMnuNew").line);
  // two entries on one line, the first with a NUL: legal PO
  // the texts as the export wrote them, whatever the tables hold now
  const std::string new_id = text::utf8(source("GetTrMnuNew").text),
                    revert_id = text::utf8(source("GetTrMnuRevert").text);
  const std::string one_line = replaced(
      replaced(po,
               "msgctxt \"GetTrMnuNew\"\nmsgid \"" + new_id +
                   "\"\nmsgstr \"Uue pildi tegemine\"\n\n",
               ""),
      "msgctxt \"GetTrMnuRevert\"\nmsgid \"" + revert_id + "\"\nmsgstr \"" + revert_id + "\"",
      "msgctxt \"GetTrMnuNew\" msgid \"" + new_id + "\" msgstr \"Uue\\0pilt\" msgctxt " +
          "\"GetTrMnuRevert\" msgid \"" + revert_id + "\" msgstr \"" + revert_id + "\"");
  const struct {
    const char* what;
    std::string po;
    int status;
    std::vector<std::string> says; // the lines, each after "FILE:LINE: " and a PO line's text
  } kWrong[] = {
      {"not PO", "hello, world\n", 2, {"keyword \"hello\" unknown"}},
      {"not PO either",
       replaced(po, "msgstr \"Avamine\"", "msgstr \"Avamine"),
       2,
       {"end-of-line within string"}},
      {"not UTF-8",
       replaced(po, "charset=UTF-8", "charset=ISO-8859-1"),
       2,
       {"the header does not declare charset=UTF-8"}},
      {"\\x100, a NUL to gettext",
       with_msgstr(po, "GetTrMnuRevert", "Uus pilt\\x100 ja muud"),
       2,
       {"GetTrMnuRevert: the entry holds a NUL"}},
      {"\\400, a NUL to gettext",
       with_msgstr(po, "GetTrMnuRevert", "Uus pilt\\400 ja muud"),
       2,
       {"GetTrMnuRevert: the entry holds a NUL"}},
      {"\\0",
       with_msgstr(po, "GetTrMnuRevert", "Av\\0a"),
       2,
       {"GetTrMnuRevert: the entry holds a NUL"}},
      // at the first byte of a string token: of the msgstr, of a continuation string
      {"\\0 first",
       with_msgstr(po, "GetTrMnuRevert", "\\0x"),
       2,
       {"GetTrMnuRevert: the entry holds a NUL"}},
      {"\\0 first in a continuation",
       with_msgstr(po, "GetTrMnuRevert", "Ava\"\n\"\\0x"),
       2,
       {"GetTrMnuRevert: the entry holds a NUL"}},
      {"a NUL byte",
       with_msgstr(po, "GetTrMnuRevert", std::string("Av\0a", 4)),
       2,
       {"GetTrMnuRevert: the entry holds a NUL"}},
      {"two entries on a line, a NUL in the first",
       one_line,
       2,
       {"GetTrMnuNew: the entry holds a NUL"}},
      {"CR-only line ends",
       [&] {
         std::string cr = po;
         std::replace(cr.begin(), cr.end(), '\n', '\r');
         return cr;
       }(),
       2,
       {"holds no entry of the catalogue (its lines end in CR alone"}},
      {"a header alone", po.substr(0, po.find("\n\n") + 1), 2, {"holds no entry of the catalogue"}},
      {"a key the host lacks",
       replaced(po, "msgctxt \"GetTrMnuOpen\"", "msgctxt \"GetTrMnuOpn\""),
       1,
       {"GetTrMnuOpn: the host does not know this key (Zevik11_ET.def lists the host's keys): "
        "did you mean GetTrMnuOpen?"}},
      {"key twice",
       replaced(po, "msgctxt \"GetTrMnuSaveAs\"", "msgctxt \"GetTrMnuRevert\""),
       1,
       {"GetTrMnuRevert: the key stands twice in the file (" + revert + ")"}},
      {"no msgctxt",
       replaced(po, "msgctxt \"GetTrMnuOpen\"\n", ""),
       1,
       {"the entry has no msgctxt, so it names no key"}},
      {"beyond the BMP",
       with_msgstr(po, "GetTrMnuRevert", "Ava 😀"),
       1,
       {"GetTrMnuRevert: the msgstr holds U+1F600, a character outside the Basic "
        "Multilingual Plane, which a text cannot hold (" +
        revert + ")"}},
      {"every slip, each at its PO line and table line",
       with_msgstr(with_msgstr(po, "GetTrMnuNew", "Uue pildi tegemine "), "GetTrMnuRevert",
                   "Ava 😀"),
       1,
       {"GetTrMnuNew: the msgstr ends with a space (" + made + ")",
        "GetTrMnuRevert: the msgstr holds U+1F600"}},
  };
  for (const auto& w : kWrong) {
    const Outcome r = imported(w.po);
    EXPECT_EQ(r.status, w.status) << w.what << '\n' << r.out << r.err;
    EXPECT_EQ(support::tree_contents(tree_), before) << w.what;
    const std::vector<std::string> lines = lines_of(w.status == 2 ? r.err : r.out);
    if (w.status == 2) {
      EXPECT_EQ(r.out, "") << w.what;
      EXPECT_TRUE(r.err.starts_with("packtool: ") && lines.size() == 1) << w.what << ": " << r.err;
    } else {
      EXPECT_EQ(r.err, "") << w.what;
      ASSERT_FALSE(lines.empty()) << w.what;
      EXPECT_TRUE(lines.back().starts_with(text::counted(w.says.size(), "finding", "findings") +
                                           ", nothing written"))
          << w.what << ": " << lines.back();
    }
    for (const std::string& says : w.says) {
      std::string line;
      for (const std::string& l : lines)
        if (l.find(says) != l.npos)
          line = l;
      EXPECT_NE(line, "") << w.what << ": no line with \"" << says << "\" in\n" << r.out << r.err;
      // the PO line named: where it is mended, the msgctxt of a wrong key, the
      // msgstr of a wrong translation, the string that holds a NUL
      const std::string named = named_line(w.po, line);
      const std::string key = says.substr(0, says.find(':'));
      const bool nul = says.find("NUL") != says.npos;
      const bool in_msgstr = says.find("msgstr") != says.npos;
      if (nul) {
        EXPECT_TRUE(named.find("\\0") != named.npos || named.find('\0') != named.npos ||
                    named.find("\\x100") != named.npos || named.find("\\400") != named.npos)
            << w.what << ": " << line << " names the line " << named;
      } else if (says.starts_with("GetTr")) {
        EXPECT_NE(named.find(in_msgstr ? "msgstr \"" : "\"" + key + "\""), named.npos)
            << w.what << ": " << line << " names the line " << named;
      }
    }
  }
}

constexpr const char* kDoneOrEdited =
    "the msgstr is the table's text already, the msgid another: done if this file was imported "
    "before; else the msgid is the text as exported: edit the msgstr, and set the msgid back to ";

// A slip is refused with nothing written; once the PO file is mended it lands,
// and an import run again, or after one cut short, completes.
TEST_F(PoFiles, AnImportCanBeMendedAndRunAgain) {
  const catalogue::SourceEntry made = source("GetTrMnuNew"), blur = source("GetTrMnuBlurMore");
  ASSERT_NE(made.file, blur.file);
  const auto before = support::tree_contents(tree_);
  const std::string base = exported();
  const Outcome slip = imported(with_msgstr(with_msgstr(base, "GetTrMnuNew", "Uue pildi tegemine "),
                                            "GetTrMnuBlurMore", "Tugevam udustamine"));
  EXPECT_EQ(slip.status, 1) << slip.out << slip.err;
  EXPECT_EQ(support::tree_contents(tree_), before);
  const std::string mended = with_msgstr(with_msgstr(base, "GetTrMnuNew", "Uue pildi tegemine"),
                                         "GetTrMnuBlurMore", "Tugevam udustamine");
  for (int run = 0; run < 2; ++run) {
    const Outcome r = imported(mended);
    // run again, each entry says that it is done, or its msgid edited
    EXPECT_EQ(r.status, 0) << run << '\n' << r.out << r.err;
    EXPECT_EQ(r.out, run == 0
                         ? "2 texts changed in 2 tables, 0 left alone, no findings\n"
                         : (dir_ / "edited.po").string() + ':' +
                               std::to_string(named_po_line(mended, "msgid \"Uue pildi")) +
                               ": GetTrMnuNew: " + kDoneOrEdited + "\"Uue pildi tegemine\" (" +
                               made.file + ':' + std::to_string(made.line) + ")\n" +
                               (dir_ / "edited.po").string() + ':' +
                               std::to_string(named_po_line(mended, "msgid \"Tugevam")) +
                               ": GetTrMnuBlurMore: " + kDoneOrEdited + "\"Tugevam udustamine\" (" +
                               blur.file + ':' + std::to_string(blur.line) +
                               ")\n0 texts changed in 0 tables, 0 left alone, no findings\n")
        << run;
    EXPECT_EQ(source("GetTrMnuNew").text, u"Uue pildi tegemine") << run;
    EXPECT_EQ(source("GetTrMnuBlurMore").text, u"Tugevam udustamine") << run;
  }
  // cut short after the first rename: one table new, the other old
  tree_copy_.set_text("GetTrMnuBlurMore", text::notation(blur.text, true));
  const Outcome rest = imported(mended);
  EXPECT_TRUE(rest.out.ends_with("1 text changed in 1 table, 0 left alone, no findings\n"))
      << rest.out << rest.err;
  EXPECT_EQ(source("GetTrMnuBlurMore").text, u"Tugevam udustamine");
}

// The table changed since the export: to the translation, or back, it is no
// conflict; to a third text it is, and every such entry is listed.
TEST_F(PoFiles, EveryConflictIsListedAndAnUneditedEntryKeepsANewerText) {
  const catalogue::SourceEntry made = source("GetTrMnuNew"), blur = source("GetTrMnuBlurMore");
  std::string po = with_msgstr(with_msgstr(exported(), "GetTrMnuNew", "Uue pildi tegemine"),
                               "GetTrMnuBlurMore", "Tugevam hägustamine");
  tree_copy_.set_text("GetTrMnuNew", "Uue pildi koostamine");
  tree_copy_.set_text("GetTrMnuBlurMore", "Tugevam udustamine");
  const auto before = support::tree_contents(tree_);
  const Outcome r = imported(po);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(support::tree_contents(tree_), before);
  for (const auto& [key, now, at] : {std::tuple{"GetTrMnuNew", "Uue pildi koostamine", made},
                                     std::tuple{"GetTrMnuBlurMore", "Tugevam udustamine", blur}})
    EXPECT_NE(r.out.find(std::string(key) + ": the table's text changed since the export, to \"" +
                         now +
                         "\", neither the msgid nor this msgstr: carry the msgstr over "
                         "(packtool export --template -o Zevik11_ET.pot, msgmerge --previous " +
                         (dir_ / "edited.po").string() +
                         " Zevik11_ET.pot -o merged.po, then review what it marks fuzzy and "
                         "import merged.po) (" +
                         at.file + ':' + std::to_string(at.line) + ")\n"),
              r.out.npos)
        << key << '\n'
        << r.out;
  // the table took one translation already, which is said, and the other lands
  tree_copy_.set_text("GetTrMnuNew", "Uue pildi tegemine");
  tree_copy_.set_text("GetTrMnuBlurMore", text::utf8(blur.text)); // back as exported
  const Outcome done = imported(po);
  EXPECT_EQ(done.status, 0) << done.out << done.err;
  EXPECT_NE(done.out.find(": GetTrMnuNew: " + std::string(kDoneOrEdited)), done.out.npos)
      << done.out;
  EXPECT_TRUE(done.out.ends_with("\n1 text changed in 1 table, 0 left alone, no findings\n"))
      << done.out;
  EXPECT_EQ(source("GetTrMnuBlurMore").text, u"Tugevam hägustamine");
  // an entry not edited keeps a newer table text
  tree_copy_.set_text("GetTrMnuBlurMore", "Tugevam udustamine");
  const Outcome kept =
      imported(with_msgstr(with_msgstr(po, "GetTrMnuBlurMore", text::utf8(blur.text)),
                           "GetTrMnuNew", text::utf8(made.text)));
  EXPECT_EQ(kept.status, 0) << kept.out << kept.err;
  EXPECT_EQ(kept.out, "0 texts changed in 0 tables, 0 left alone, no findings\n");
  EXPECT_EQ(source("GetTrMnuBlurMore").text, u"Tugevam udustamine");
}

TEST_F(PoFiles, AByteOrderMarkIsTaken) {
  const Outcome r =
      imported("\xEF\xBB\xBF" + with_msgstr(exported(), "GetTrMnuNew", "Uue pildi tegemine"));
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(source("GetTrMnuNew").text, u"Uue pildi tegemine");
}

// A text the host fixes stays as the host ships it: the change is refused,
// each at its msgstr line with the host's text and ours, in the words of a
// PO file, and nothing is written, not even a change to a text of the pack's
// own beside it. The same change stands once its departure is named.
TEST_F(PoFiles, AChangeToAHostsTextIsRefusedUnlessItsDepartureIsNamed) {
  const struct {
    const char* key;
    const char* msgstr; // in PO notation
    std::u16string_view ours;
  } kChanges[] = {
      {"GetTrMnuFile", "Toimik", u"Toimik"},
      // a shared text changed in all its keys at once is still the host's
      {"GetTrMnuOpen", "Ava fail", u"Ava fail"},
      {"GetTrStaOpening", "Ava fail", u"Ava fail"},
      {"GetTrDlgMain1", "Pilt \\\"%s\\\" on muudetud.", u"Pilt \"%s\" on muudetud."},
  };
  std::string po = with_msgstr(exported(), "GetTrMnuNew", "Uue pildi tegemine");
  for (const auto& c : kChanges)
    po = with_msgstr(po, c.key, c.msgstr);
  const auto before = support::tree_contents(tree_);
  const Outcome r = imported(po);
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(support::tree_contents(tree_), before);
  const std::vector<std::string> lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), std::size(kChanges) + 1) << r.out;
  EXPECT_EQ(lines.back(), "4 findings, nothing written (5 texts would have changed in 3 tables)");
  std::vector<conventions::Departure> named;
  for (const auto& c : kChanges) {
    const catalogue::HostText* host = host_text(c.key);
    ASSERT_NE(host, nullptr) << c.key;
    const catalogue::SourceEntry e = source(c.key);
    const std::u16string_view ours = c.ours;
    const std::string where = e.file + ':' + std::to_string(e.line);
    std::string line;
    for (const std::string& l : lines)
      if (l.find(": " + std::string(c.key) + ": ") != l.npos)
        line = l;
    const std::string says = "the host fixes this text as " + text::in_quotes(host->text) + " (" +
                             catalogue::kHostTextFile + ':' + std::to_string(host->line) +
                             "), but the msgstr has " + text::in_quotes(ours) +
                             ": set the msgstr back to its msgid, or name the departure and its "
                             "reason in " +
                             conventions::kDepartureFile + " (" + where + ")";
    EXPECT_TRUE(line.ends_with(": " + std::string(c.key) + ": " + says))
        << c.key << " (" << where << "): the host's " << text::in_quotes(host->text) << ", ours "
        << text::in_quotes(ours) << "; expected the line\n  " << says << "\namong\n"
        << r.out;
    EXPECT_EQ(named_line(po, line), "msgstr \"" + std::string(c.msgstr) + "\"") << line;
    named.push_back({host->key, std::u16string(ours), "a departure of the test's", 1});
  }
  // named, each departure lets its text stand, and that text alone
  const conventions::Rules with_named(source_rules().host, named);
  for (const auto& c : kChanges) {
    EXPECT_EQ(conventions::host_text_problem(c.key, c.ours, with_named), "") << c.key;
    EXPECT_NE(conventions::host_text_problem(c.key, std::u16string(c.ours) + u"!", with_named), "")
        << c.key;
  }
  // a table that strayed from the host's text stops an import of ours too,
  // since the tree it would leave fails check; its msgid is the table's now
  const catalogue::SourceEntry blur = source("GetTrMnuBlur");
  tree_copy_.replace(blur.file, "u\"Ähmastamine\"", "u\"Udustamine\"");
  const auto strayed = support::tree_contents(tree_);
  const std::string ours = with_msgstr(exported("ours.po"), "GetTrMnuNew", "Uue pildi tegemine");
  const Outcome stopped = imported(ours, "ours.po");
  EXPECT_EQ(stopped.status, 1) << stopped.out << stopped.err;
  EXPECT_EQ(support::tree_contents(tree_), strayed);
  const std::vector<std::string> said = lines_of(stopped.out);
  ASSERT_EQ(said.size(), 2u) << stopped.out;
  EXPECT_TRUE(said[0].ends_with(
      ": GetTrMnuBlur: the host fixes this text as \"Ähmastamine\" (" +
      std::string(catalogue::kHostTextFile) + ':' +
      std::to_string(host_text("GetTrMnuBlur")->line) +
      "), but the msgstr has \"Udustamine\": write the host's text into the msgstr, or name the "
      "departure and its reason in lib/conventions/departures.def (" +
      blur.file + ':' + std::to_string(blur.line) + ")"))
      << said[0];
  EXPECT_EQ(named_line(ours, said[0]), "msgstr \"Udustamine\"") << said[0];
}

// The import says what check says of the tree it would write, each finding
// at the entry's msgstr line and then the table's, by PO line, in the words
// of a PO file: a directive made another in a host's format text is both a
// directive finding and a host-text one.
TEST_F(PoFiles, ImportSaysWhatCheckSaysAtTheMsgstr) {
  const struct {
    const char* key;
    const char* msgstr; // in PO notation
    std::string table_from, table_to;
  } kSlips[] = {
      {"GetTrFmtOpacity", "Läbipaistmatus : %s%%", "%d%%\",", "%s%%\","},
      {"GetTrMnuNew", "Uue pildi tegemine ", literal(source("GetTrMnuNew").text),
       "u\"Uue pildi tegemine \""},
  };
  std::string po = exported();
  for (const auto& c : kSlips)
    po = with_msgstr(po, c.key, c.msgstr);
  const Outcome r = imported(po);
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  std::vector<std::string> said = lines_of(r.out);
  ASSERT_FALSE(said.empty());
  said.pop_back(); // the count
  const std::string opacity =
      source("GetTrFmtOpacity").file + ':' + std::to_string(source("GetTrFmtOpacity").line);
  for (const std::string says :
       {": GetTrFmtOpacity: the host passes %d, the msgstr has %s", ": GetTrFmtOpacity: the host "
                                                                    "fixes this text as"}) {
    const auto line = std::find_if(said.begin(), said.end(),
                                   [&](const std::string& l) { return l.find(says) != l.npos; });
    ASSERT_NE(line, said.end()) << says << " in\n" << r.out;
    EXPECT_TRUE(line->ends_with(" (" + opacity + ")")) << *line;
    EXPECT_EQ(named_line(po, *line), "msgstr \"Läbipaistmatus : %s%%\"") << *line;
  }

  // the same slips in the tables, as check reports them
  for (const auto& c : kSlips)
    tree_copy_.replace(source(c.key).file, c.table_from, c.table_to);
  const Outcome checked = tool({"check", tree_.string()});
  EXPECT_EQ(checked.status, 1) << checked.out << checked.err;
  std::vector<std::string> check_lines = lines_of(checked.out);
  check_lines.pop_back();
  ASSERT_EQ(said.size(), check_lines.size()) << r.out << "check:\n" << checked.out;
  int last = 0;
  for (const std::string& in_check : check_lines) {
    // "TABLE:LINE: KEY: ..." becomes "PO:LINE: KEY: ... (TABLE:LINE)"
    const std::string table = in_check.substr(0, in_check.find(": "));
    const std::string key =
        in_check.substr(table.size(), in_check.find(": ", table.size() + 2) - table.size());
    const auto line = std::find_if(said.begin(), said.end(), [&](const std::string& l) {
      return l.find(key + ": ") != l.npos && l.ends_with(" (" + table + ")");
    });
    EXPECT_NE(line, said.end()) << in_check << " not in the import's\n" << r.out;
  }
  for (const std::string& l : said) {
    const int at = std::stoi(l.substr(l.find(".po:") + 4));
    EXPECT_LE(last, at) << "not by PO line:\n" << r.out;
    last = at;
    EXPECT_EQ(l.find("the table has"), l.npos) << l;
  }
}

// A dry run lists what the import would do, exits as it would, and writes
// nothing; the import run after it does just that.
TEST_F(PoFiles, ADryRunListsWhatTheImportWouldDoAndWritesNothing) {
  const std::string base = exported();
  const std::string edited = with_msgstr(with_msgstr(base, "GetTrMnuNew", "Uue pildi tegemine"),
                                         "GetTrMnuBlurMore", "Tugevam hägustamine");
  // a change as the import says it, from the text the table has now
  const auto change = [&](const std::string& key, const std::string& to) {
    return key + ": \"" + text::utf8(source(key).text) + "\" → \"" + to + "\"";
  };
  const struct {
    const char* what;
    std::string po;
    int status;
    std::vector<std::string> says; // whole lines, after "PO:LINE: "
  } kRuns[] = {
      // the last lands
      {"a finding",
       with_msgstr(edited, "GetTrMnuRevert", text::utf8(source("GetTrMnuRevert").text) + " "),
       1,
       {"GetTrMnuRevert: the msgstr ends with a space (" + source("GetTrMnuRevert").file + ':' +
            std::to_string(source("GetTrMnuRevert").line) + ")",
        change("GetTrMnuNew", "Uue pildi tegemine"),
        change("GetTrMnuRevert", text::utf8(source("GetTrMnuRevert").text) + " "),
        change("GetTrMnuBlurMore", "Tugevam hägustamine"),
        "1 finding, nothing written (3 texts would have changed in 2 tables)"}},
      {"no PO file", "hello, world\n", 2, {}},
      {"two changes and an entry left alone",
       with_msgstr(edited, "GetTrMnuOpen", ""),
       0,
       {"1 entry left alone (1 with no translation; --verbose lists each)",
        change("GetTrMnuNew", "Uue pildi tegemine"),
        change("GetTrMnuBlurMore", "Tugevam hägustamine"),
        "2 texts would change in 2 tables, 1 left alone, no findings, nothing written (a dry "
        "run)"}},
  };
  for (const auto& run : kRuns) {
    const auto before = support::tree_contents(tree_);
    support::write_file(dir_ / "received.po", run.po);
    const Outcome dry =
        tool({"import", "--dry-run", (dir_ / "received.po").string(), tree_.string()});
    EXPECT_EQ(dry.status, run.status) << run.what << '\n' << dry.out << dry.err;
    EXPECT_EQ(support::tree_contents(tree_), before) << run.what;
    std::vector<std::string> lines = lines_of(dry.out);
    for (std::string& l : lines)
      if (l.find(".po:") != l.npos)
        l = l.substr(l.find(": ", l.find(".po:")) + 2);
    EXPECT_EQ(lines, run.says) << run.what << '\n' << dry.out;
    if (run.status == 2) {
      EXPECT_TRUE(dry.err.starts_with("packtool: ") && lines_of(dry.err).size() == 1) << dry.err;
    }
    const Outcome real = imported(run.po, "received.po");
    EXPECT_EQ(real.status, dry.status) << run.what << '\n' << real.out << real.err;
    if (real.status == 0) {
      EXPECT_EQ(source("GetTrMnuNew").text, u"Uue pildi tegemine") << run.what;
    }
  }
}

// Whether `out` is lines a terminal shows as written: valid UTF-8 with no
// control character but the line ends, no C1 control, no bidirectional one,
// and each line short.
std::string acted_out(const std::string& out) {
  const std::optional<std::u16string> units = text::utf16(out);
  if (!units)
    return "not UTF-8";
  std::size_t line = 0;
  for (const char16_t c : *units) {
    line = c == u'\n' ? 0 : line + 1;
    if ((c < 0x20 && c != u'\n') || (c >= 0x7F && c < 0xA0) || (c >= 0x202A && c <= 0x202E) ||
        (c >= 0x2066 && c <= 0x2069))
      return "holds U+" + std::to_string(c);
    if (line > 600)
      return "a line of over 600 characters";
  }
  return "";
}

// A rewrite that went astray (here one told the wrong line) is caught when
// the table is read back, and nothing is planned for writing.
TEST_F(PoFiles, ARewriteThatGoesAstrayIsCaughtReadingItBack) {
  const catalogue::SourceEntry e = source("GetTrMnuNew");
  po::Tree tree(tree_);
  po::Table& table = tree.tables.at(e.file);
  const auto line = static_cast<std::size_t>(e.line) - 1;
  ASSERT_LT(line + 1, table.lines.size());
  table.lines[line] = table.lines[line + 1];
  try {
    po::plan_import(tree, with_msgstr(exported(), "GetTrMnuNew", "Uue pildi tegemine"), "x.po");
    ADD_FAILURE() << "a rewrite of the wrong line was planned";
  } catch (const catalogue::BadInput& refused) {
    EXPECT_EQ(std::string(refused.what()), "the rewritten " + e.file +
                                               " does not read back as the imported texts; "
                                               "nothing was written");
  }
}

// Outside text (a PO file's msgctxt, its name) is shown in the tables'
// notation and cut, never acted out: one short line a finding, in a
// finding and in a refusal alike. A key in place of GetTrMnuOpen, as PO
// notation, a row a test, so that the rows run side by side; a row's name
// holds no space, which CTest's record of each test's time cannot take.
struct OutsideKey {
  const char* what;
  std::string key;
  std::string shown;
};
const std::string kMegabyteKey(1 << 20, 'K');
const OutsideKey kOutsideKeys[] = {
    {"line-break-tab-U+000E", "GetTr\\nMnu\\tOpen\\x0E", "\"GetTr\\nMnu\\tOpen\\u000E\""},
    {"U+202E", "GetTr\u202EMnuOpen", "\"GetTr\\u202EMnuOpen\""},
    {"U+009B", "GetTr\u009BMnuOpen", "\"GetTr\\u009BMnuOpen\""},
    {"1-MB", kMegabyteKey, kMegabyteKey.substr(0, 64) + "... (a key of 1048576 characters)"},
};

// a failing row is named by what it plants, not by its bytes
void PrintTo(const OutsideKey& k, std::ostream* out) { *out << k.what; }

class OutsideKeys : public PoFiles, public testing::WithParamInterface<OutsideKey> {};

TEST_P(OutsideKeys, AreShownNeverActedOut) {
  const OutsideKey& k = GetParam();
  const std::string po =
      replaced(exported(), "msgctxt \"GetTrMnuOpen\"", "msgctxt \"" + k.key + "\"");
  const Outcome r = imported(po);
  EXPECT_EQ(r.status, 1) << k.what << '\n' << r.err;
  EXPECT_EQ(acted_out(r.out + r.err), "") << k.what;
  EXPECT_EQ(lines_of(r.out).size(), 2u) << k.what;
  EXPECT_NE(r.out.find(".po:" + std::to_string(named_po_line(po, "msgctxt \"" + k.key)) + ": " +
                       k.shown + ": the host does not know this key"),
            r.out.npos)
      << k.what << '\n'
      << r.out.substr(0, 400);
  // refused in one line: a NUL in the same entry
  const Outcome nul =
      imported(replaced(po, "msgctxt \"" + k.key + "\"\nmsgid \"Avamine\"\nmsgstr \"Avamine\"",
                        "msgctxt \"" + k.key + "\"\nmsgid \"Avamine\"\nmsgstr \"Ava\\0mine\""));
  EXPECT_EQ(nul.status, 2) << k.what << '\n' << nul.out;
  EXPECT_EQ(acted_out(nul.err), "") << k.what;
  EXPECT_EQ(lines_of(nul.err).size(), 1u) << k.what;
  EXPECT_NE(nul.err.find(": " + k.shown + ": the entry holds a NUL"), nul.err.npos)
      << k.what << '\n'
      << nul.err.substr(0, 400);
}
INSTANTIATE_TEST_SUITE_P(PoFiles, OutsideKeys, testing::ValuesIn(kOutsideKeys));

TEST_F(PoFiles, OutsideTextIsShownNeverActedOut) {
  const std::string base = exported();
  // a dry run's change lines show a msgstr as outside text too: escaped and cut
  for (const std::string& msgstr : {std::string("Uus\x1B[31m\u202Epilt"), kMegabyteKey}) {
    const std::string po = with_msgstr(base, "GetTrMnuNew", msgstr);
    support::write_file(dir_ / "dry.po", po);
    const Outcome dry = tool({"import", "--dry-run", (dir_ / "dry.po").string(), tree_.string()});
    EXPECT_EQ(acted_out(dry.out + dry.err), "") << msgstr.substr(0, 20);
    EXPECT_NE(dry.out.find(".po:" + std::to_string(named_po_line(po, "msgstr \"" + msgstr)) +
                           ": GetTrMnuNew: \"Uue pildi loomine\" → \""),
              dry.out.npos)
        << dry.out.substr(0, 400) << dry.err;
  }
  // a file name that holds a line break and U+202E, in a finding and in a refusal
  const std::string name = "a\nb\u202E.po";
  const Outcome slip = imported(with_msgstr(base, "GetTrMnuNew", "Uue pildi tegemine "), name);
  EXPECT_EQ(slip.status, 1) << slip.err;
  EXPECT_EQ(acted_out(slip.out), "");
  EXPECT_TRUE(slip.out.find("a\\nb\\u202E.po:") != slip.out.npos) << slip.out;
  const Outcome refused = imported("hello, world\n", name);
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(acted_out(refused.err), "");
  EXPECT_EQ(lines_of(refused.err).size(), 1u) << refused.err;
}

// A PO file that msgmerge brought up to date keeps an entry the template
// lost as obsolete, with the previous msgid of a fuzzy one on "#~|" lines:
// it imports, and the obsolete entry is no part of it.
TEST_F(PoFiles, AMsgmergedFileWithObsoleteEntriesImports) {
  ASSERT_EQ(tool({"export", tree_.string(), "--template", "-o", (dir_ / "t.pot").string()}).status,
            0);
  const std::string old = with_msgstr(exported(), "GetTrMnuNew", "Uue pildi tegemine") +
                          "\n#, fuzzy\n#| msgctxt \"GetTrMnuGone\"\n#| msgid \"Vana\"\n"
                          "msgctxt \"GetTrMnuGone\"\nmsgid \"Läinud\"\nmsgstr \"Läinud\"\n";
  support::write_file(dir_ / "old.po", old);
  const Outcome merged = support::run({"msgmerge", "--quiet", "-o", (dir_ / "merged.po").string(),
                                       (dir_ / "old.po").string(), (dir_ / "t.pot").string()});
  ASSERT_EQ(merged.status, 0) << merged.err;
  const std::string po = support::read_file(dir_ / "merged.po");
  ASSERT_NE(po.find("\n#~| msgid \"Vana\"\n#~ msgctxt \"GetTrMnuGone\"\n"), po.npos) << po;
  const Outcome r = imported(po);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "1 text changed in 1 table, 0 left alone, no findings\n");
  EXPECT_EQ(source("GetTrMnuNew").text, u"Uue pildi tegemine");
}

// The search for the key a slip meant is bounded per run, so that a file of
// countless unknown keys costs about a second: past the bound a key gets no
// guess by distance, though one in other capitals still gets its key.
TEST_F(PoFiles, GuessesForUnknownKeysAreBoundedPerRun) {
  std::string po = exported();
  const std::string head = po.substr(0, po.find("\n\n") + 2);
  std::string unknown;
  for (std::size_t i = 0; i < catalogue::KeyGuesser::kSearches; ++i)
    unknown += "msgctxt \"GetTrZz" + std::to_string(i) + "\"\nmsgid \"x\"\nmsgstr \"y\"\n\n";
  const std::string slips = "msgctxt \"GetTrMnuOpn\"\nmsgid \"x\"\nmsgstr \"y\"\n\n"
                            "msgctxt \"GETTRMNUOPEN\"\nmsgid \"x\"\nmsgstr \"y\"\n";
  for (const bool first : {true, false}) {
    const Outcome r = imported(head + (first ? slips : unknown + slips));
    EXPECT_EQ(r.status, 1) << r.err;
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_GE(lines.size(), 3u) << r.out;
    const std::string& slip = lines[lines.size() - 3];
    EXPECT_TRUE(slip.ends_with(first ? ": did you mean GetTrMnuOpen?"
                                     : ": the host does not know this key (Zevik11_ET.def lists "
                                       "the host's keys)"))
        << slip;
    EXPECT_TRUE(lines[lines.size() - 2].ends_with(": did you mean GetTrMnuOpen?"))
        << lines[lines.size() - 2];
  }
}

// Export tells a translator which texts are the host's, and no others.
TEST_F(PoFiles, ExportMarksEveryHostsTextAndNoneOfOurs) {
  const std::string po = exported();
  EXPECT_EQ(support::export_mark_breaks(po, source_rules()), "");
  // both kinds were there to tell apart: the pack's own and its identity entries
  std::size_t hosts = 0, ours = 0;
  for (std::size_t at = po.find("\nmsgctxt \""); at != po.npos;
       at = po.find("\nmsgctxt \"", at + 1))
    (host_text(po.substr(at + 10, po.find('"', at + 10) - at - 10)) ? hosts : ours)++;
  EXPECT_GT(hosts, 500u);
  EXPECT_GT(ours, 360u);

  // by default, what a translator may change: every text of ours, none of the host's
  const std::string own = exported("own.po", false);
  std::size_t written = 0, expected = 0;
  for (const catalogue::SourceEntry& e : catalogue::read_sources(tree_).entries) {
    const bool in = own.find("msgctxt \"" + e.key + "\"\n") != own.npos;
    written += in;
    const bool may_change = !e.text.empty() && host_text(e.key) == nullptr;
    expected += may_change;
    EXPECT_EQ(in, may_change) << e.file << ':' << e.line << ": " << e.key
                              << (in ? " is the host's text, but the default export has it"
                                     : " is ours, but the default export lacks it");
  }
  EXPECT_EQ(written, expected);
  EXPECT_EQ(support::export_mark_breaks(own, source_rules()), "");
}

// The identity entries say in the PO file whose each is and its form; the
// import refuses a change to the host's, and a word no dictionary knows, as
// check does.
TEST_F(PoFiles, IdentityEntriesSayWhoseTheyAreAndTheImportHoldsWhatCheckHolds) {
  const std::string po = exported();
  const auto block_of = [&](const std::string& key) {
    const std::size_t context = po.find("msgctxt \"" + key + "\"");
    const std::size_t begin = po.rfind("\n\n", context);
    return context == po.npos ? "" : po.substr(begin, po.find("\n\n", context) - begin);
  };
  const struct {
    const char* key;
    const char* says;
  } notes[] = {
      {"GetCompatibility", "#. identity entry, the host's own: the compatibility level"},
      {"GetCompatibility",
       "#. the host's own text: keep it as the host ships it (an import refuses"},
      {"GetTrDate", "#. identity entry, the pack's release date, a release fact; its form: a day "
                    "of the calendar as DD/MM/YYYY"},
      {"GetTrVersion",
       "#. identity entry, the pack's version, a release fact; its form: two numbers"},
      {"GetTrTranslation", "#. identity entry, the pack's credit, free"},
  };
  for (const auto& n : notes)
    EXPECT_NE(block_of(n.key).find(n.says), std::string::npos)
        << n.key << ": no\n  " << n.says << "\nin" << block_of(n.key);

  const auto before = support::tree_contents(tree_);
  const struct {
    const char* key;
    const char* msgstr;
    const char* finding;
  } refused[] = {
      {"GetCompatibility", "3.0", "GetCompatibility: the host fixes this text as \"2.0\""},
      {"GetTrMnuNew", "Uue pildji loomine", "GetTrMnuNew: unknown word \"pildji\""},
  };
  for (const auto& r : refused) {
    const Outcome run = imported(with_msgstr(po, r.key, r.msgstr));
    EXPECT_EQ(run.status, 1) << r.key << "\n" << run.out << run.err;
    EXPECT_NE(run.out.find(r.finding), std::string::npos) << r.finding << "\nin:\n" << run.out;
    EXPECT_EQ(support::tree_contents(tree_), before) << r.key;
  }
}

} // namespace

namespace {

// The Windows tool judges a PO file with no tree by the record compiled into
// it: that record is the tree's own rule files and tables, fact for fact, and
// a PO file with slips gets the same findings from either.
TEST(PoCompiledRecord, IsTheTreesOwnAndJudgesAPoFileAsTheTreeDoes) {
  const po::Tree tree(ZEVIK_SOURCE_DIR), compiled = po::Tree::compiled();
  ASSERT_EQ(compiled.sources.entries.size(), tree.sources.entries.size());
  for (std::size_t i = 0; i < tree.sources.entries.size(); ++i) {
    const catalogue::SourceEntry &a = tree.sources.entries[i], &b = compiled.sources.entries[i];
    EXPECT_TRUE(a.key == b.key && a.text == b.text && a.file == b.file && a.line == b.line &&
                a.host == b.host && a.kind == b.kind && a.sense == b.sense && a.place == b.place &&
                a.caption == b.caption)
        << a.file << ':' << a.line << ": " << a.key << " is compiled as " << b.file << ':' << b.line
        << ": " << b.key;
  }
  const conventions::Rules &rules = tree.rules, &built = compiled.rules;
  ASSERT_EQ(built.host.texts.size(), rules.host.texts.size());
  for (const catalogue::HostText& h : rules.host.texts) {
    const catalogue::HostText* c = built.host.find(h.key);
    EXPECT_TRUE(c && c->text == h.text && c->line == h.line)
        << catalogue::kHostTextFile << ':' << h.line << ": " << h.key << ": "
        << text::in_quotes(h.text) << " compiled as "
        << (c ? text::in_quotes(c->text) + " at line " + std::to_string(c->line) : "nothing");
  }
  ASSERT_EQ(built.departures.size(), rules.departures.size());
  for (const conventions::Departure& d : rules.departures) {
    const conventions::Departure* c = built.departure(d.key);
    EXPECT_TRUE(c && c->text == d.text && c->reason == d.reason && c->line == d.line)
        << conventions::kDepartureFile << ':' << d.line << ": " << d.key;
  }
  ASSERT_EQ(built.groups.size(), rules.groups.size());
  for (std::size_t g = 0; g < rules.groups.size(); ++g)
    EXPECT_TRUE(built.groups[g].keys == rules.groups[g].keys &&
                built.groups[g].line == rules.groups[g].line)
        << conventions::kSharedTextFile << ':' << rules.groups[g].line;
  const catalogue::Rule kRules[] = {
#define RULE(id, exceptions, words) catalogue::Rule::id,
#include "lib/catalogue/rules.def"
#undef RULE
  };
  for (const catalogue::Rule rule : kRules)
    for (const catalogue::SourceEntry& e : tree.sources.entries)
      EXPECT_EQ(built.allowed(rule, e.key), rules.allowed(rule, e.key))
          << conventions::kExceptionFile << ": " << catalogue::rule_name(rule) << ' ' << e.key;

  // slips of every kind the import finds, against either record
  std::string po = po::export_catalogue(ZEVIK_SOURCE_DIR, false, true);
  po = with_msgstr(po, "GetTrMnuNew", "Uue pildi tegemine ");
  po = with_msgstr(po, "GetTrMnuFile", "Toimik");
  po = replaced(po, "msgctxt \"GetTrMnuOpen\"", "msgctxt \"GetTrMnuOpn\"");
  po = replaced(po, "msgctxt \"GetTrMnuSave\"\nmsgid \"", "msgctxt \"GetTrMnuSave\"\nmsgid \"X");
  const po::Plan a = po::plan_import(tree, po, "slips.po"),
                 b = po::plan_import(compiled, po, "slips.po");
  const auto lines = [](const po::Imported& r) {
    std::vector<std::string> all;
    for (const auto* list : {&r.findings, &r.notes, &r.skipped, &r.changes})
      for (const catalogue::Finding& f : *list)
        all.push_back(catalogue::finding_line(f));
    return all;
  };
  EXPECT_GE(a.result.findings.size(), 3u);
  EXPECT_EQ(lines(b.result), lines(a.result));
  EXPECT_EQ(b.result.tables, a.result.tables);
}

} // namespace

// What a translator writes in the wrong place is said at its line: an edited
// msgid, an entry copied under another key; and the advice for a table that
// changed since the export, followed as it reads, brings the translation back
// fuzzy, to land once reviewed.
TEST_F(PoFiles, NothingATranslatorWroteIsDroppedUnsaid) {
  const std::string base = exported("export.po", false);
  const catalogue::SourceEntry sort = source("GetTrMnuSort"), plaster = source("GetTrMnuPlaster"),
                               grey = source("GetTrMnuGrayscale");
  const std::string sort_text = text::utf8(sort.text), plaster_text = text::utf8(plaster.text);
  const auto before = support::tree_contents(tree_);
  const auto block_of = [](const std::string& po, const std::string& key) {
    const std::size_t at = po.find("msgctxt \"" + key + "\"\n");
    return po.substr(at, po.find("\n\n", at) - at);
  };
  const std::string copy =
      replaced(replaced(block_of(base, "GetTrMnuPlaster"), "GetTrMnuPlaster", "GetTrMnuGrayscale"),
               "msgstr \"" + plaster_text + "\"", "msgstr \"Hallid toonid\"");
  const struct {
    const char* what;
    std::string po;
    int status;
    std::string starts; // the line the PO file's named line starts with
    std::string says;   // after "KEY: "
  } kCases[] = {
      {"the msgid edited, the msgstr left",
       replaced(base, "msgid \"" + sort_text + "\"", "msgid \"" + sort_text + "x\""), 0,
       "msgid \"" + sort_text + "x\"",
       "GetTrMnuSort: " + std::string(kDoneOrEdited) + text::in_quotes(sort.text) + " (" +
           sort.file + ':' + std::to_string(sort.line) + ")"},
      {"an entry copied under another key",
       replaced(base, "msgctxt \"GetTrMnuPlaster\"\n", copy + "\n\nmsgctxt \"GetTrMnuPlaster\"\n"),
       1, "msgctxt \"GetTrMnuGrayscale\"",
       "GetTrMnuGrayscale: this msgid is GetTrMnuPlaster's text: was the entry copied? (" +
           grey.file + ':' + std::to_string(grey.line) + ")"},
  };
  for (const auto& c : kCases) {
    const Outcome r = imported(c.po);
    EXPECT_EQ(r.status, c.status) << c.what << '\n' << r.out << r.err;
    EXPECT_EQ(support::tree_contents(tree_), before) << c.what;
    std::string line;
    for (const std::string& l : lines_of(r.out))
      if (l.find(": " + c.says) != l.npos)
        line = l;
    EXPECT_NE(line, "") << c.what << ": expected \"" << c.says << "\" in\n" << r.out;
    EXPECT_TRUE(named_line(c.po, line).starts_with(c.starts))
        << c.what << ": " << line << " names " << named_line(c.po, line);
  }

  // the table changed to a third text; the finding's advice, followed
  const catalogue::SourceEntry made = source("GetTrMnuNew");
  const std::string po = with_msgstr(base, "GetTrMnuNew", "Uue pildi tegemine");
  tree_copy_.replace(made.file, "u\"" + text::utf8(made.text) + "\"", "u\"Uue pildi koostamine\"");
  const Outcome changed = imported(po);
  EXPECT_EQ(changed.status, 1) << changed.out;
  const std::string file = (dir_ / "edited.po").string();
  const std::string advice = "(packtool export --template -o Zevik11_ET.pot, msgmerge --previous " +
                             file +
                             " Zevik11_ET.pot -o merged.po, then review what it marks fuzzy and "
                             "import merged.po)";
  EXPECT_NE(changed.out.find(advice), changed.out.npos) << changed.out;
  const fs::path pot = dir_ / "Zevik11_ET.pot", merged = dir_ / "merged.po";
  ASSERT_EQ(tool({"export", tree_.string(), "--template", "-o", pot.string()}).status, 0);
  const support::Outcome merging = support::run(
      {"msgmerge", "--quiet", "--previous", file, pot.string(), "-o", merged.string()});
  ASSERT_EQ(merging.status, 0) << merging.err;
  const std::string back = support::read_file(merged);
  const std::string fuzzy_mark = "#, fuzzy\n#| msgctxt \"GetTrMnuNew\"\n";
  EXPECT_NE(back.find(fuzzy_mark), back.npos) << block_of(back, "GetTrMnuNew");
  EXPECT_NE(back.find("msgctxt \"GetTrMnuNew\"\nmsgid \"Uue pildi koostamine\"\n"
                      "msgstr \"Uue pildi tegemine\"\n"),
            back.npos)
      << block_of(back, "GetTrMnuNew");
  const Outcome fuzzy = tool({"import", merged.string(), tree_.string()});
  EXPECT_EQ(fuzzy.out, merged.string() +
                           ": 1 entry left alone (1 marked fuzzy; --verbose lists each)\n" +
                           "0 texts changed in 0 tables, 1 left alone, no findings\n");
  const Outcome reviewed =
      imported(replaced(back, fuzzy_mark, "#| msgctxt \"GetTrMnuNew\"\n"), "merged.po");
  EXPECT_EQ(reviewed.out, "1 text changed in 1 table, 0 left alone, no findings\n") << reviewed.err;
  EXPECT_EQ(source("GetTrMnuNew").text, u"Uue pildi tegemine");
}

namespace {

// The Windows tool reads a PO file with the project's lexer alone. What the
// lexer takes, libgettextpo must read the same, entry for entry, flags and
// lines included; what the two would read otherwise, the lexer refuses. The
// fuzz target holds this on every input; here on its corpus and on the
// layouts that tell the readers apart.
TEST(PoReaders, TheLexerAloneTakesOnlyWhatGettextReadsTheSame) {
  const std::string head = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
  const struct {
    const char* what;
    std::string po;
    bool lexed; // the lexer takes it
  } kCases[] = {
      {"a plain entry", head + "msgctxt \"K\"\nmsgid \"a\"\nmsgstr \"b\"\n", true},
      {"fuzzy among flags", head + "#, c-format, fuzzy\nmsgctxt \"K\"\nmsgid \"a\"\nmsgstr \"b\"\n",
       true},
      {"fuzzy unspaced", head + "#,fuzzy\nmsgctxt \"K\"\nmsgid \"a\"\nmsgstr \"b\"\n", true},
      {"a flag that only starts so",
       head + "#, fuzzyish\nmsgctxt \"K\"\nmsgid \"a\"\nmsgstr \"b\"\n", true},
      {"obsolete and previous",
       head + "#| msgid \"z\"\nmsgctxt \"K\"\nmsgid \"a\"\nmsgstr \"b\"\n\n"
              "#~ msgctxt \"O\"\n#~ msgid \"a\"\n#~ msgstr \"b\"\n",
       true},
      {"plural forms",
       head + "msgctxt \"K\"\nmsgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"b\"\nmsgstr[1] \"c\"\n",
       true},
      {"continued strings", head + "msgctxt \"K\"\nmsgid \"\"\n\"a\"\nmsgstr \"b\"\n\"c\"\n", true},
      {"msgstr twice", head + "msgctxt \"K\"\nmsgid \"a\"\nmsgstr \"b\"\nmsgstr \"c\"\n", false},
      {"msgstr first", head + "msgstr \"b\"\nmsgctxt \"K\"\nmsgid \"a\"\n", false},
      {"no msgstr", head + "msgctxt \"K\"\nmsgid \"a\"\n", false},
      {"a keyword without its string", head + "msgctxt \"K\"\nmsgid\nmsgstr \"b\"\n", false},
      {"msgctxt twice", head + "msgctxt \"K\"\nmsgctxt \"L\"\nmsgid \"a\"\nmsgstr \"b\"\n", false},
      {"a plural form without plural", head + "msgctxt \"K\"\nmsgid \"a\"\nmsgstr[0] \"b\"\n",
       false},
      {"half obsolete", head + "#~ msgctxt \"K\"\nmsgid \"a\"\nmsgstr \"b\"\n", false},
      {"the same entry twice",
       head +
           "msgctxt \"K\"\nmsgid \"a\"\nmsgstr \"b\"\n\nmsgctxt \"K\"\nmsgid \"a\"\nmsgstr \"c\"\n",
       false},
      {"a domain", head + "domain \"other\"\nmsgctxt \"K\"\nmsgid \"a\"\nmsgstr \"b\"\n", false},
      {"plural forms out of order",
       head + "msgctxt \"K\"\nmsgid \"a\"\nmsgid_plural \"as\"\nmsgstr[1] \"b\"\n", false},
      {"a comment inside a message", head + "msgctxt \"K\"\nmsgid \"a\"\n# why\nmsgstr \"b\"\n",
       false},
      {"a comment before a continuation",
       head + "msgctxt \"K\"\nmsgid \"a\"\nmsgstr \"b\" # why\n\"c\"\n", false},
      {"the context separator in a string", head + "msgctxt \"K\"\nmsgid \"a\"\nmsgstr \"x\\49\"\n",
       false},
      {"a key not UTF-8", head + "msgctxt \"K\xba\x8d\"\nmsgid \"a\"\nmsgstr \"b\"\n", false},
  };
  std::vector<std::pair<std::string, std::string>> inputs;
  for (const auto& c : kCases)
    inputs.emplace_back(c.what, c.po);
  for (const char* folder : {"tests/fuzz/corpus/po", "tests/fuzz/crashes/po"})
    for (const auto& f : fs::directory_iterator(fs::path(ZEVIK_SOURCE_DIR) / folder))
      inputs.emplace_back(f.path().string(), support::read_file(f.path()));
  std::size_t taken = 0;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const auto& [what, po] = inputs[i];
    std::optional<std::vector<po::PoEntry>> alone;
    try {
      alone = po::lexed_entries(po, "t.po");
    } catch (const catalogue::BadInput&) {
    }
    if (i < std::size(kCases)) {
      EXPECT_EQ(alone.has_value(), kCases[i].lexed) << what;
    }
    if (!alone)
      continue;
    ++taken;
    std::vector<po::PoEntry> both;
    try {
      both = po::read_entries(po, "t.po");
    } catch (const catalogue::BadInput& e) {
      ADD_FAILURE() << what << ": the lexer takes it, libgettextpo's reading refuses: " << e.what();
      continue;
    }
    ASSERT_EQ(alone->size(), both.size()) << what;
    for (std::size_t n = 0; n < both.size(); ++n) {
      const po::PoEntry &a = (*alone)[n], &b = both[n];
      EXPECT_TRUE(a.line == b.line && a.msgid_line == b.msgid_line &&
                  a.msgstr_line == b.msgstr_line && a.key == b.key && a.msgid == b.msgid &&
                  a.msgstr == b.msgstr && a.fuzzy == b.fuzzy && a.plural == b.plural)
          << what << ": entry " << n << " at line " << b.line;
    }
  }
  EXPECT_GT(taken, 10u);
}

} // namespace
