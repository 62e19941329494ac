// packtool export and import, run on copies of the catalogue tree: a PO file
// out, edited as a translator's tool would, and back into the tables.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "lib/catalogue/entry.h"
#include "lib/catalogue/sources.h"
#include "lib/text/utf.h"
#include "tests/run_tool.h"
#include "tests/source_tree.h"

// The tool under test; packtool itself once export and import join it.
#ifndef ZEVIK_PACKTOOL
#error "ZEVIK_PACKTOOL names the tool that serves export and import"
#endif

namespace {

namespace fs = std::filesystem;

using run_tool::lines_of;
using run_tool::Outcome;
using run_tool::quoted;
using run_tool::slurp;

void spill(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Every file of a tree and its bytes: two trees compare equal byte for byte.
std::map<std::string, std::string> contents(const fs::path& root) {
  std::map<std::string, std::string> all;
  for (const auto& f : fs::recursive_directory_iterator(root))
    if (f.is_regular_file())
      all[fs::relative(f.path(), root).string()] = slurp(f.path());
  return all;
}

// A copy of the catalogue tree of this test's own, with its PO files beside.
class PoFiles : public testing::Test {
protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("po_test_" + std::to_string(getpid()) + "_" + test_name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::string test_name() {
    return testing::UnitTest::GetInstance()->current_test_info()->name();
  }

  // The tool with SOURCE_DATE_EPOCH as `epoch` gives it, unset when empty.
  Outcome tool(const std::vector<std::string>& args, const std::string& epoch = "") const {
    std::vector<std::string> command = {"env", "-u", "SOURCE_DATE_EPOCH"};
    if (!epoch.empty())
      command.push_back("SOURCE_DATE_EPOCH=" + epoch);
    command.push_back(ZEVIK_PACKTOOL);
    command.insert(command.end(), args.begin(), args.end());
    return run_tool::run(command, dir_);
  }

  // The catalogue exported to po/NAME, its text.
  std::string exported(const std::string& name = "export.po") {
    const Outcome r = tool({"export", tree_.string(), "-o", (dir_ / name).string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    return slurp(dir_ / name);
  }

  Outcome imported(const std::string& po, const std::string& name = "edited.po") {
    spill(dir_ / name, po);
    return tool({"import", (dir_ / name).string(), tree_.string()});
  }

  catalogue::SourceEntry source(const std::string& key) const {
    for (const catalogue::SourceEntry& e : catalogue::read_sources(tree_).entries)
      if (e.key == key)
        return e;
    ADD_FAILURE() << "no key " << key;
    return {};
  }

  fs::path dir_;
  const SourceTree tree_copy_{"po_tree_" + test_name()};
  const fs::path& tree_ = tree_copy_.root();
};

// The entry of `key` with its msgstr replaced by `msgstr`, in PO notation.
std::string with_msgstr(std::string po, const std::string& key, const std::string& msgstr) {
  const std::size_t at = po.find("msgctxt \"" + key + "\"\n");
  EXPECT_NE(at, po.npos) << key;
  const std::size_t begin = po.find("\nmsgstr ", at) + 1;
  std::size_t end = po.find("\n\n", begin);
  end = end == po.npos ? po.size() - 1 : end;
  return po.replace(begin, end - begin, "msgstr \"" + msgstr + "\"");
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, text.npos) << from;
  return at == text.npos ? text : text.replace(at, from.size(), to);
}

// The line of the PO file that a "FILE:LINE: KEY: ..." message names.
std::string named_line(const std::string& po, const std::string& message) {
  const std::size_t colon = message.find(".po:");
  if (colon == message.npos)
    return "";
  const int n = std::stoi(message.substr(colon + 4));
  const std::vector<std::string> lines = lines_of(po);
  return n >= 1 && static_cast<std::size_t>(n) <= lines.size() ? lines[n - 1] : "";
}

TEST_F(PoFiles, ExportThenImportLeavesTheTreeByteIdentical) {
  const auto before = contents(tree_);
  const std::string po = exported();
  ASSERT_EQ(
      tool({"export", tree_.string(), "--template", "-o", (dir_ / "template.pot").string()}).status,
      0);
  for (const char* name : {"export.po", "template.pot"}) {
    const Outcome r = imported(slurp(dir_ / name), name);
    EXPECT_EQ(r.status, 0) << name << '\n' << r.out << r.err;
    EXPECT_EQ(contents(tree_), before) << name;
  }
  // to standard output, later, the same bytes
  const Outcome r = tool({"export", tree_.string()});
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
  const auto msgfmt = [&](const std::string& text) {
    spill(dir_ / "msgfmt.po", text);
    const std::string command =
        "msgfmt --check -o /dev/null " + quoted((dir_ / "msgfmt.po").string()) + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(msgfmt(po), 0);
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
      {"GetTrBtnOk", "#. section: Buttons\n#. same text as GetDlgOk: keep them the same\n"},
      {"GetTrMnuSave", "#. same text as GetTrStaSaving, GetTrLblSaving: keep them the same\n"},
      {"GetTrLblWidth", "#. field label: ends in \" :\"\n"},
      {"GetTrMnuFile", "#. at most 144 UTF-16 code units\n"},
  };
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
}

TEST_F(PoFiles, AnEditLandsOnExactlyItsTableLine) {
  const auto before = contents(tree_);
  const catalogue::SourceEntry open = source("GetTrMnuOpen");
  const Outcome r = imported(with_msgstr(exported(), "GetTrMnuOpen", "Ava fail"));
  EXPECT_EQ(r.status, 1) << r.err; // GetTrStaOpening shares the text no longer
  EXPECT_NE(r.out.find("GetTrMnuOpen: listed as sharing a text with GetTrStaOpening"), r.out.npos)
      << r.out;
  const auto after = contents(tree_);
  for (const auto& [file, bytes] : before) {
    const std::vector<std::string> was = lines_of(bytes), is = lines_of(after.at(file));
    ASSERT_EQ(was.size(), is.size()) << file;
    for (std::size_t n = 0; n < was.size(); ++n) {
      const bool edited = file == open.file && static_cast<int>(n) + 1 == open.line;
      if (edited)
        EXPECT_EQ(is[n], replaced(was[n], "u\"Avamine\"", "u\"Ava fail\"")) << file << ':' << n + 1;
      else
        EXPECT_EQ(is[n], was[n]) << file << ':' << n + 1;
    }
  }
}

TEST_F(PoFiles, TranslationsComeBackCodeUnitForCodeUnit) {
  const struct {
    const char* key;
    const char* msgstr; // in PO notation
    std::u16string text;
  } kTexts[] = {
      {"GetTrDlgMain1", "Pilti \\\"%s\\\" on\\rmuudetud.", u"Pilti \"%s\" on\rmuudetud."},
      {"GetTrFmtOpacity", "Läbipaistvus : 100%% - %d%%", u"Läbipaistvus : 100%% - %d%%"},
      {"GetTrMnuFile", "C:\\\\Fail\\tõ", u"C:\\Fail\tõ"},
  };
  std::string po = exported();
  for (const auto& t : kTexts)
    po = with_msgstr(po, t.key, t.msgstr);
  const Outcome r = imported(po);
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("3 texts changed"), r.out.npos) << r.out;
  for (const auto& t : kTexts) {
    const catalogue::SourceEntry e = source(t.key);
    EXPECT_EQ(e.text, t.text) << t.key << " (" << e.file << ':' << e.line << "): \""
                              << text::utf8(e.text) << "\", expected \"" << text::utf8(t.text)
                              << '"';
  }
  // and a second round trip of the imported tree changes nothing
  const auto now = contents(tree_);
  EXPECT_EQ(imported(exported("again.po"), "again.po").status, 1);
  EXPECT_EQ(contents(tree_), now);
}

TEST_F(PoFiles, ACrLfTableKeepsItsLineEnds) {
  const fs::path table = tree_ / "catalogue/menu_filter.def";
  std::string crlf;
  for (const std::string& line : lines_of(slurp(table)))
    crlf += line + "\r\n";
  spill(table, crlf);
  const catalogue::SourceEntry e = source("GetTrMnuBlurMore");
  const Outcome r = imported(with_msgstr(exported(), "GetTrMnuBlurMore", "Tugevam udustamine"));
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string is = slurp(table);
  std::vector<std::string> expected = lines_of(crlf);
  expected[e.line - 1] =
      replaced(expected[e.line - 1], "Tugevam ähmastamine\"", "Tugevam udustamine\"");
  std::string joined;
  for (const std::string& line : expected)
    joined += line + '\n';
  EXPECT_EQ(is, joined);
}

TEST_F(PoFiles, FuzzyAndUntranslatedEntriesAreLeftAloneAndListed) {
  const auto before = contents(tree_);
  std::string po = with_msgstr(exported(), "GetTrMnuFile", "Toimik");
  po = replaced(po, "msgctxt \"GetTrMnuFile\"", "#, fuzzy\nmsgctxt \"GetTrMnuFile\"");
  po = with_msgstr(po, "GetTrMnuOpen", "");
  const Outcome r = imported(po);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(contents(tree_), before);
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

TEST_F(PoFiles, WrongInputIsRefusedAndNothingIsWritten) {
  // a valid edit ahead of each fault: a partial import would write it
  const std::string po = with_msgstr(exported(), "GetTrMnuFile", "Toimik");
  const auto before = contents(tree_);
  const struct {
    const char* what;
    std::string po;
    const char* problem; // after "FILE:LINE: "
  } kWrong[] = {
      {"not PO", "hello, world\n", "keyword \"hello\" unknown"},
      {"not PO either", replaced(po, "msgstr \"Avamine\"", "msgstr \"Avamine"),
       "end-of-line within string"},
      {"a key the host lacks", replaced(po, "msgctxt \"GetTrMnuOpen\"", "msgctxt \"GetTrMnuOpn\""),
       "GetTrMnuOpn: the host does not know this key (Zevik11_ET.def lists the host's keys): "
       "did you mean GetTrMnuOpen?"},
      {"no key of the host's at all", replaced(po, "msgctxt \"GetTrMnuOpen\"", "msgctxt \"Hello\""),
       "Hello: the host does not know this key (Zevik11_ET.def lists the host's keys)\n"},
      {"key twice", replaced(po, "msgctxt \"GetTrMnuSave\"", "msgctxt \"GetTrMnuOpen\""),
       "GetTrMnuOpen: the key stands twice in the file"},
      {"no msgctxt", replaced(po, "msgctxt \"GetTrMnuOpen\"\n", ""),
       "the entry has no msgctxt, so it names no key"},
      {"table changed",
       replaced(po, "GetTrMnuOpen\"\nmsgid \"Avamine\"", "GetTrMnuOpen\"\nmsgid \"Avada\""),
       "GetTrMnuOpen: the msgid is no longer the text of catalogue/"},
      {"beyond the BMP", with_msgstr(po, "GetTrMnuOpen", "Ava 😀"),
       "GetTrMnuOpen: the translation holds U+1F600, a character outside the Basic"},
      {"a NUL", with_msgstr(po, "GetTrMnuOpen", "Av\\0a"), "GetTrMnuOpen: the entry holds a NUL"},
      {"not UTF-8", replaced(po, "charset=UTF-8", "charset=ISO-8859-1"),
       "the header does not declare charset=UTF-8"},
  };
  for (const auto& w : kWrong) {
    const Outcome r = imported(w.po);
    EXPECT_EQ(r.status, 2) << w.what << '\n' << r.out;
    EXPECT_EQ(r.out, "") << w.what;
    EXPECT_TRUE(r.err.starts_with("packtool: ") && r.err.find(w.problem) != r.err.npos &&
                lines_of(r.err).size() == 1)
        << w.what << ": " << r.err;
    EXPECT_EQ(contents(tree_), before) << w.what;
  }
  // each message names the PO line of the entry at fault
  const Outcome r = imported(kWrong[2].po);
  EXPECT_EQ(named_line(kWrong[2].po, r.err), "msgctxt \"GetTrMnuOpn\"") << r.err;
}

TEST_F(PoFiles, ConventionSlipsAreWrittenThenReportedAsCheckDoes) {
  const catalogue::SourceEntry e = source("GetTrMnuFile");
  const Outcome r = imported(with_msgstr(exported(), "GetTrMnuFile", "Fail "));
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(source("GetTrMnuFile").text, u"Fail ");
  EXPECT_NE(r.out.find(e.file + ':' + std::to_string(e.line) +
                       ": GetTrMnuFile: text ends with a "
                       "space\n"),
            r.out.npos)
      << r.out;
  // every finding, in the same words, as packtool check of the tree reports it
  const Outcome check = tool({"check", tree_.string()});
  std::vector<std::string> reported = lines_of(r.out), checked = lines_of(check.out);
  ASSERT_FALSE(reported.empty() || checked.empty()) << r.out << check.out;
  reported.pop_back(), checked.pop_back(); // the counts
  EXPECT_EQ(reported, checked);
}

} // namespace
