// packtool as a translator runs it: on the sources, on the built pack, on
// fixture packs that differ or break their entries' contract, and on input it
// must refuse.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "lib/catalogue/host_texts.h"
#include "lib/conventions/conventions.h"
#include "lib/text/notation.h"
#include "lib/text/utf.h"
#include "tests/support/files.h"
#include "tests/support/findings.h"
#include "tests/support/pack.h"
#include "tests/support/run.h"
#include "tests/support/source_tree.h"

namespace {

namespace fs = std::filesystem;

using Result = support::Outcome;
using support::lines_of;
using support::read_file;
using support::scratch;

// `shell` runs before the tool, in the same shell (a ulimit); `out_to` takes
// standard output instead of a file of the runner's.
Result packtool(const std::vector<std::string>& args, const fs::path& cwd = fs::current_path(),
                const std::string& shell = "", const std::string& out_to = "") {
  return support::packtool(args, {.cwd = cwd, .shell = shell, .out = out_to});
}

std::string finding_lines(std::span<const catalogue::Entry> entries) {
  return support::finding_lines(conventions::check(entries, source_rules()));
}

// Given the folder or found from one inside it, check says what the compiled-in check says.
TEST(PackTool, CheckAgreesWithTheCompiledCheck) {
  const std::string findings = finding_lines(catalogue::compiled());
  const std::size_t count = lines_of(findings).size();
  const std::string expected =
      findings + std::to_string(catalogue::compiled().size()) + " entries, " +
      (count ? std::to_string(count) + (count == 1 ? " finding\n" : " findings\n")
             : "no findings\n");
  for (const Result& run : {packtool({"check", ZEVIK_SOURCE_DIR}, "/"),
                            packtool({"check"}, fs::path(ZEVIK_SOURCE_DIR) / "catalogue")}) {
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.status, count ? 1 : 0);
    EXPECT_EQ(run.err, "");
  }
}

TEST(PackTool, CheckNamesFileLineKeyAndRuleInAFixtureTable) {
  const fs::path repo = scratch() / "repo";
  fs::create_directories(repo / "catalogue");
  // saved as a Windows editor saves it: a byte-order mark and CR LF
  std::ofstream(repo / "catalogue/tables.def") << "\xEF\xBB\xBF// tables\r\n"
                                                  "#include \"catalogue/menu.def\"\r\n"
                                                  "#include \"catalogue/gone.def\"\r\n";
  std::ofstream(repo / "catalogue/menu.def")
      << "// File menu\n"
         "HOST(GetTrMnuFile, u\"Fail\", Item, \"a sense\")\n"
         "HOST(GetTrMnuOpen, u\"Avamine \", Item, \"a sense\")\n"
         "HOST(GetTrMnuSave, u\"Salvestamine.\", Item, \"a sense\")\n"
         "HOST(GetTrMnuCloseAll, u\"Sulge kõik\", Item, \"a sense\")\n"
         "HOST(GetTrMnuClose, u\"Sul\\u00a0ge\", Item, \"a sense\")\n"
         "ENTRY(GetTrMnuPrint, u\"Prindi)\n"
         "ENTRY(GetTrMnuExit, u\"V\\elju\", Item, \"a sense\")\n"
         "ENTRY(GetTrMnuNew u\"Uus\")\n"
         "ENTRY(GetTrMnuRevert, u\"Taasta\", Item, \"a sense\")  // a note\n";
  for (const char* file : verdict::kRuleFiles) {
    fs::create_directories((repo / file).parent_path());
    fs::copy_file(fs::path(ZEVIK_SOURCE_DIR) / file, repo / file);
  }
  const Result run = packtool({"check", repo.string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "");
  const char* expected[] = {
      "catalogue/menu.def:3: GetTrMnuOpen: text ends with a space",
      "catalogue/menu.def:4: GetTrMnuSave: ends in a full stop",
      "catalogue/menu.def:6: GetTrMnuClose: text holds U+00A0",
      "catalogue/menu.def:7: GetTrMnuPrint: the text has no closing double quote",
      "catalogue/menu.def:8: GetTrMnuExit: unknown escape \\e in the text",
      "catalogue/menu.def:9: GetTrMnuNew: the key is not followed by , u\"text\"",
      "catalogue/tables.def:3: cannot read the table catalogue/gone.def",
  };
  for (const char* finding : expected)
    EXPECT_NE(run.out.find(finding), std::string::npos) << finding << "\nin:\n" << run.out;
  // the clean lines, UTF-8 and a trailing comment among them, give nothing
  for (const char* clean :
       {"tables.def:1:", "tables.def:2:", "menu.def:2:", "menu.def:5:", "menu.def:10:"})
    EXPECT_EQ(run.out.find(clean), std::string::npos) << clean << "\nin:\n" << run.out;

  // The table alone, by a path from anywhere: its own findings, named from the
  // repository, and its own entries counted; none about the catalogue as a whole.
  std::string own;
  for (const std::string& line : lines_of(run.out))
    if (line.starts_with("catalogue/menu.def:"))
      own += line + "\n";
  for (const Result& alone : {packtool({"check", (repo / "catalogue/menu.def").string()}, "/"),
                              packtool({"check", "menu.def"}, repo / "catalogue")}) {
    EXPECT_EQ(alone.status, 1);
    EXPECT_EQ(alone.err, "");
    // three texts of the host's changed: each is a finding of the host-text guard
    // too; and "ge" after the no-break space is no word
    EXPECT_EQ(alone.out, own + "6 entries, 10 findings\n");
  }
}

// Findings come table by table and line by line, whichever part of the check
// found each: a host's text changed (found after every entry's own findings),
// two slips of the pack's own texts on the lines around it, and a slip in an
// earlier table.
TEST(PackTool, CheckSaysItsFindingsInTableAndLineOrder) {
  const auto catalogue = catalogue::compiled();
  const auto own = [](const catalogue::Entry& e) { return !e.host && !e.text.empty(); };
  std::size_t at = 1;
  while (!(own(catalogue[at - 1]) && catalogue[at].host &&
           std::string_view(catalogue[at].file).starts_with("catalogue/")))
    ++at;
  const catalogue::Entry &first = catalogue[at - 1], &host = catalogue[at];
  const catalogue::Entry& second = *std::find_if(catalogue.begin() + at, catalogue.end(), own);
  const catalogue::Entry& earlier = catalogue.front(); // in the first table
  const SourceTree tree("check_order");
  for (const catalogue::Entry* e : {&first, &second, &host, &earlier})
    tree.set_text(std::string(e->key), text::notation(e->text, true) + "  x");
  const Result run = packtool({"check", "."}, tree.root());
  std::vector<std::pair<std::size_t, int>> seen; // (the table's place, the line)
  std::vector<std::string> tables;
  for (const catalogue::Entry& e : catalogue)
    if (tables.empty() || tables.back() != e.file)
      tables.emplace_back(e.file);
  for (const std::string& line : lines_of(run.out)) {
    const std::size_t colon = line.find(':'), second_colon = line.find(':', colon + 1);
    if (second_colon == line.npos)
      continue; // the count
    const auto table = std::find(tables.begin(), tables.end(), line.substr(0, colon));
    ASSERT_NE(table, tables.end()) << line;
    seen.emplace_back(table - tables.begin(), std::stoi(line.substr(colon + 1)));
  }
  EXPECT_GE(seen.size(), 5u) << run.out;
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << run.out;
}

// A table checked alone, outside any repository, or in it: only its entries.
TEST(PackTool, CheckOfOneTableCountsOnlyItsEntries) {
  const auto catalogue = catalogue::compiled();
  // the last table that holds a text of the pack's own
  const auto last_own = std::find_if(catalogue.rbegin(), catalogue.rend(), [](const auto& e) {
    return !host_text(e.key) && !e.text.empty();
  });
  const std::string table(last_own->file);
  std::vector<catalogue::Entry> own;
  for (const catalogue::Entry& e : catalogue)
    if (e.file == table)
      own.push_back(e);
  const std::string count = std::to_string(own.size()) + " entries, ";

  const Result in_place = packtool({"check", table}, ZEVIK_SOURCE_DIR);
  EXPECT_EQ(in_place.out, count + "no findings\n") << table;
  EXPECT_EQ(in_place.status, 0);

  // a copy with a space planted at the end of its first text of the pack's own
  // (the host's texts are fixed, and a change to one is a second finding)
  const catalogue::Entry& first = *std::find_if(
      own.begin(), own.end(), [](const auto& e) { return !host_text(e.key) && !e.text.empty(); });
  const fs::path copy = scratch() / fs::path(table).filename();
  std::vector<std::string> lines = lines_of(read_file(fs::path(ZEVIK_SOURCE_DIR) / table));
  std::string& planted = lines.at(first.line - 1);
  const std::size_t open = planted.find("u\"") + 2;
  const std::size_t end = open + text::literal_end(std::string_view(planted).substr(open));
  planted = planted.substr(0, end) + ' ' + planted.substr(end);
  std::ofstream out(copy);
  for (const std::string& line : lines)
    out << line << '\n';
  out.close();
  const Result run = packtool({"check", copy.string()});
  EXPECT_EQ(run.out, copy.string() + ":" + std::to_string(first.line) + ": " +
                         std::string(first.key) + ": text ends with a space\n" + count +
                         "1 finding\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "");
  // from outside any tree no record of the host's texts is there to hold the
  // HOST marks to, and none is a finding
  const Result outside = packtool({"check", copy.string()}, "/");
  EXPECT_EQ(outside.out.find("instead of"), std::string::npos) << outside.out;
}

// Texts in the tables' notation: a line break as \r.
std::string notation(std::u16string_view text) {
  std::string out;
  for (char16_t c : text)
    out += c == u'\r' ? "\\r" : text::utf8(std::u16string_view(&c, 1));
  return out;
}

// Where the catalogue declares `key`, as diff names it; nothing for a key it does not know.
std::string where(const std::string& key) {
  for (const catalogue::Entry& e : catalogue::compiled())
    if (e.key == key)
      return std::string(e.file) + ":" + std::to_string(e.line) + ": ";
  return "";
}

TEST(PackTool, DumpYieldsWhatTheEntriesYieldInSourceOrder) {
  const Result tsv = packtool({"dump", ZEVIK_LIBRARY});
  EXPECT_EQ(tsv.status, 0);
  EXPECT_EQ(tsv.err, "");
  const std::vector<std::string> lines = lines_of(tsv.out);
  const auto catalogue = catalogue::compiled();
  ASSERT_EQ(lines.size(), catalogue.size() + 1);
  EXPECT_EQ(lines[0], "key\tlength\ttext");

  const Result json = packtool({"dump", "--format=json", ZEVIK_LIBRARY});
  EXPECT_EQ(json.status, 0);
  const nlohmann::json rows = nlohmann::json::parse(json.out);
  ASSERT_TRUE(rows.is_array());
  ASSERT_EQ(rows.size(), catalogue.size());

  for (std::size_t i = 0; i < catalogue.size(); ++i) {
    const catalogue::Entry& e = catalogue[i];
    const std::string key(e.key), at = std::string(e.file) + ":" + std::to_string(e.line);
    const std::u16string text = text_of(key.c_str());
    EXPECT_EQ(lines[i + 1], key + "\t" + std::to_string(text.size()) + "\t" + notation(text))
        << key << " at " << at;
    const nlohmann::json expected = {
        {"key", key}, {"length", text.size()}, {"text", text::utf8(text)}};
    EXPECT_EQ(rows[i], expected) << key << " at " << at << ": " << rows[i].dump() << " against "
                                 << expected.dump();
  }
}

TEST(PackTool, DumpListsTheKeysALibraryLacks) {
  const Result run = packtool({"dump", ZEVIK_FIXTURE_OLD});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "key\tlength\ttext\n"
                     "GetCompatibility\t3\t2.0\n"
                     "GetTrMnuFile\t4\tFail\n"
                     "GetTrMnuOpen\t7\tAvamine\n"
                     "GetTrDlgMain1\t39\tPilt \"%s\" on muudetud.\\rKas salvestada ?\n");
  const std::string prefix = std::string(ZEVIK_FIXTURE_OLD) + ": ";
  EXPECT_NE(run.err.find(prefix + "missing key GetTrLanguage\n"), std::string::npos);
  EXPECT_NE(run.err.find(prefix + "missing key GetShpMsgStreamError\n"), std::string::npos);
  EXPECT_EQ(run.err.find("GetTrMnuFile"), std::string::npos);
  EXPECT_NE(run.err.find(prefix + "lacks 942 keys of the catalogue\n"), std::string::npos);
}

// The added text of the grown fixture holds a tab, U+0001, a line feed, U+1F600
// and a lone U+D800: escaped in TSV, the characters themselves in JSON, where a
// lone half has no UTF-8 form and becomes U+FFFD.
TEST(PackTool, DumpEscapesWhatATextCannotShowAsItIs) {
  const Result tsv = packtool({"dump", ZEVIK_FIXTURE_GROWN});
  EXPECT_NE(tsv.out.find("\nGetTrMnuClose\t11\tSul\\tge\\u0001\\n\xF0\x9F\x98\x80\\uD800\n"),
            std::string::npos)
      << tsv.out;
  const Result json = packtool({"dump", ZEVIK_FIXTURE_GROWN, "--format", "json"});
  EXPECT_EQ(json.status, 1); // the fixture lacks keys
  const nlohmann::json rows = nlohmann::json::parse(json.out);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[3]["key"], "GetTrMnuClose");
  EXPECT_EQ(rows[3]["text"], "Sul\tge\x01\n\xF0\x9F\x98\x80\xEF\xBF\xBD");
  // as escapes in the JSON itself too: no control character but the line ends,
  // and in TSV only the two tabs between the columns
  EXPECT_NE(json.out.find(R"("Sul\tge\u0001\n)"), std::string::npos) << json.out;
  const auto controls = [](const std::string& line, char but) {
    return std::count_if(line.begin(), line.end(),
                         [&](char c) { return c != but && static_cast<unsigned char>(c) < 0x20; });
  };
  EXPECT_EQ(controls(json.out, '\n'), 0) << json.out;
  for (const std::string& line : lines_of(tsv.out)) {
    EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 2) << line;
    EXPECT_EQ(controls(line, '\t'), 0) << line;
  }
}

// An entry that writes no zero within its count, or writes past the count, is
// no text to print: the pack is refused, its key named.
TEST(PackTool, APackThatBreaksTheCopyIsRefusedWithTheKey) {
  const std::filesystem::path fixtures =
      std::filesystem::path(ZEVIK_FIXTURE_CRASH).parent_path().parent_path();
  const struct {
    const char* fault;
    const char* says;
  } faults[] = {{"nozero", "GetTrMnuOpen wrote no zero within the count of units it was given"},
                {"overrun", "GetTrMnuOpen wrote past the count of units it was given"}};
  for (const auto& f : faults) {
    const std::string pack = (fixtures / f.fault / "Zevik11_ET.so").string();
    const support::Outcome run = support::packtool({"dump", pack});
    EXPECT_EQ(run.status, 2) << f.fault;
    EXPECT_EQ(run.out, "") << f.fault;
    EXPECT_EQ(run.err, "packtool: " + pack +
                           ": the pack breaks the contract of its entries: " + f.says + "\n");
  }
}

TEST(PackTool, DiffShowsEveryChangeWhereTheCatalogueHasItThenUnknownKeys) {
  const Result run = packtool({"diff", ZEVIK_FIXTURE_OLD, ZEVIK_FIXTURE_NEW});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            where("GetTrMnuFile") + "GetTrMnuFile: changed from \"Fail\" to \"Faili\"\n" +
                where("GetTrMnuOpen") + "GetTrMnuOpen: missing, was \"Avamine\"\n" +
                where("GetTrMnuClose") + "GetTrMnuClose: added, \"Sulge\"\n" +
                where("GetTrDlgMain1") +
                "GetTrDlgMain1: changed from \"Pilt \\\"%s\\\" on muudetud.\\rKas salvestada ?\" "
                "to \"Pilti \\\"%s\\\" on muudetud.\\rKas salvestada ?\"\n"
                // never called, so named without a text
                "GetTrMnuBrandNew: added, not read: the host has no such key\n"
                "GetTrMnuRetired: missing, not read: the host has no such key\n"
                "2 changed, 2 added, 2 missing\n");
  EXPECT_NE(where("GetTrMnuFile"), "");

  struct Case {
    const char *old_pack, *new_pack;
    int status;
    std::string out;
  };
  const Case cases[] = {
      {ZEVIK_LIBRARY, ZEVIK_LIBRARY, 0, "0 changed, 0 added, 0 missing\n"},
      // only an added key is a difference too
      {ZEVIK_FIXTURE_OLD, ZEVIK_FIXTURE_GROWN, 1,
       where("GetTrMnuClose") +
           "GetTrMnuClose: added, \"Sul\\tge\\u0001\\n\xF0\x9F\x98\x80\\uD800\"\n"
           "0 changed, 1 added, 0 missing\n"},
  };
  for (const Case& c : cases) {
    const Result r = packtool({"diff", c.old_pack, c.new_pack});
    EXPECT_EQ(r.status, c.status) << c.old_pack << " " << c.new_pack;
    EXPECT_EQ(r.out, c.out) << c.old_pack << " " << c.new_pack;
  }
}

TEST(PackTool, DiffInJsonCarriesTheChangesAndTheCounts) {
  const Result run = packtool({"diff", "--format", "json", ZEVIK_FIXTURE_OLD, ZEVIK_FIXTURE_NEW});
  EXPECT_EQ(run.status, 1);
  const nlohmann::json result = nlohmann::json::parse(run.out);
  EXPECT_EQ(result["changed"], 2);
  EXPECT_EQ(result["added"], 2);
  EXPECT_EQ(result["missing"], 2);
  ASSERT_EQ(result["changes"].size(), 6u);
  const catalogue::Entry* dialog = nullptr;
  for (const catalogue::Entry& e : catalogue::compiled())
    if (e.key == "GetTrDlgMain1")
      dialog = &e;
  ASSERT_NE(dialog, nullptr);
  const nlohmann::json changed = {{"key", "GetTrDlgMain1"},
                                  {"change", "changed"},
                                  {"file", dialog->file},
                                  {"line", dialog->line},
                                  {"old", "Pilt \"%s\" on muudetud.\rKas salvestada ?"},
                                  {"new", "Pilti \"%s\" on muudetud.\rKas salvestada ?"}};
  EXPECT_EQ(result["changes"][3], changed) << result["changes"][3].dump();
  const nlohmann::json unknown = {
      {"key", "GetTrMnuBrandNew"}, {"change", "added"}, {"file", nullptr},
      {"line", nullptr},           {"old", nullptr},    {"new", nullptr}};
  EXPECT_EQ(result["changes"][4], unknown) << result["changes"][4].dump();
}

TEST(PackTool, HelpForTheToolAndEachSubcommandAndTheVersion) {
  const std::vector<std::string> subcommands = {"check", "dump",   "diff",
                                                "spell", "export", "import"};
  const Result main = packtool({"--help"});
  EXPECT_EQ(main.status, 0);
  // the tool's own footer, which a subcommand without one of its own would inherit
  const std::string tools_footer = "LIBRARY, OLD and NEW are built packs";
  ASSERT_NE(main.out.find(tools_footer), std::string::npos) << main.out;
  for (const std::string& name : subcommands) {
    EXPECT_NE(main.out.find("\n  " + name + " "), std::string::npos) << name << " in\n" << main.out;
    // dump and diff want their packs, but help comes first
    for (const char* flag : {"--help", "-h"}) {
      const Result run = packtool({name, flag});
      EXPECT_EQ(run.status, 0) << name << " " << flag;
      EXPECT_EQ(run.err, "") << name << " " << flag;
      EXPECT_NE(run.out.find("Usage: packtool " + name + " "), std::string::npos) << run.out;
      EXPECT_EQ(run.out.find(tools_footer), std::string::npos)
          << name << " --help ends with the tool's footer:\n"
          << run.out;
    }
  }

  std::string version;
  for (const catalogue::Entry& e : catalogue::compiled())
    if (e.key == "GetTrVersion")
      version = text::utf8(e.text);
  ASSERT_NE(version, "");
  const Result run = packtool({"--version"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "packtool " + version + "\n");
}

// Saved with CR LF line ends, a table reads as with LF: the same findings on
// the same lines, and every entry counted.
TEST(PackTool, CheckReadsATableWithCrLfLineEndsAsWithLf) {
  const std::vector<std::string> lines = {
      "// File menu", "ENTRY(GetTrMnuFile, u\"Fail\", Item, \"a sense\")",
      "ENTRY(GetTrMnuNew, u\"Uus pilt \", Item, \"a sense\")",
      "ENTRY(GetTrMnuRevert, u\"Taasta\", Item, \"a sense\")  // a note", ""};
  std::vector<Result> runs;
  for (const char* end : {"\n", "\r\n"}) {
    const fs::path table = scratch() / "menu.def";
    std::ofstream out(table, std::ios::binary);
    for (const std::string& line : lines)
      out << line << end;
    out.close();
    runs.push_back(packtool({"check", "menu.def"}, scratch()));
  }
  EXPECT_EQ(runs[0].out, "menu.def:3: GetTrMnuNew: text ends with a space\n"
                         "3 entries, 1 finding\n");
  EXPECT_EQ(runs[1].out, runs[0].out);
  EXPECT_EQ(runs[1].status, 1);
  EXPECT_EQ(runs[1].err, "");
}

// Output that cannot be written, to a full disk here, is an error and not a
// result: status 2, and one line that says so.
TEST(PackTool, OutputThatCannotBeWrittenIsStatus2) {
  const std::vector<std::vector<std::string>> commands = {
      {"check", ZEVIK_SOURCE_DIR},
      {"dump", ZEVIK_LIBRARY},
      {"dump", ZEVIK_LIBRARY, "--format", "json"},
      {"diff", ZEVIK_FIXTURE_OLD, ZEVIK_FIXTURE_NEW},
      {"--help"}};
  const fs::path full = support::own_device(scratch(), "full");
  if (full.empty())
    GTEST_SKIP() << "cannot make a device of the test's own (not root, or a nodev folder)";
  for (const std::vector<std::string>& args : commands) {
    const Result run = packtool(args, fs::current_path(), "", full.string());
    EXPECT_EQ(run.status, 2) << args.front();
    EXPECT_EQ(run.err, "packtool: cannot write the output: No space left on device\n")
        << args.front();
  }
}

// A reader that closes the pipe early, as head does, took what it wanted: no
// message, and the status is the run's own. The reader here reads nothing, and
// each output is larger than a pipe holds, so the tool always meets it closed.
TEST(PackTool, AReaderThatClosesThePipeEndsItQuietly) {
  ASSERT_TRUE(support::export_leaves_links_and_devices_alone(ZEVIK_SOURCE_DIR))
      << "not naming /dev/stdout: export replaced a link or a device of the test's own";
  const struct {
    std::vector<std::string> args;
    int status;
  } kRuns[] = {
      {{"dump", ZEVIK_LIBRARY, "--format", "json"}, 0},
      {{"diff", ZEVIK_FIXTURE_OLD, ZEVIK_LIBRARY, "--format", "json"}, 1},
      {{"export", ZEVIK_SOURCE_DIR}, 0},
      {{"export", ZEVIK_SOURCE_DIR, "-o", "/dev/stdout"}, 0},
  };
  for (const auto& r : kRuns) {
    std::vector<std::string> command = {
        "/bin/sh", "-c", "{ \"$0\" \"$@\"; echo \"status $?\" >&2; } | true", ZEVIK_PACKTOOL};
    command.insert(command.end(), r.args.begin(), r.args.end());
    const Result run = support::run(command);
    EXPECT_EQ(run.err, "status " + std::to_string(r.status) + "\n") << r.args.front();
  }
}

TEST(PackTool, OutOfMemoryIsOneLine) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's runtime reserves more address space than the limit allows";
#endif
  // a table of 3 MB, read whole, in 16 MB of address space
  const fs::path table = scratch() / "large.def";
  std::ofstream out(table);
  for (int i = 0; i < 75000; ++i)
    out << "ENTRY(GetTrMnuFile" << i << ", u\"Fail\", Item, \"F\")\n";
  out.close();
  const Result run = packtool({"check", table.string()}, fs::current_path(), "ulimit -v 16000");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "packtool: out of memory\n");
}

TEST(PackTool, RefusesBadInputInOneLineWithStatus2) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const std::string lib = ZEVIK_LIBRARY, source = ZEVIK_SOURCE_DIR;
  const fs::path loop = scratch() / "loop.so";
  fs::create_symlink(loop.filename(), loop);
  // unreadable to all but root; as root, /proc/self/mem stands in: it opens, then
  // fails to read at offset 0
  const fs::path locked = scratch() / "locked.so", locked_table = scratch() / "locked.def";
  fs::copy_file(lib, locked);
  std::ofstream(locked_table) << "ENTRY(GetTrMnuFile, u\"Fail\")\n";
  fs::permissions(locked, fs::perms::none);
  fs::permissions(locked_table, fs::perms::none);
  const bool root = geteuid() == 0;
  const std::string sanitized = ZEVIK_FIXTURE_SANITIZED;
  std::vector<Case> cases = {
      // what the arguments say
      {{}, "no subcommand"},
      {{"frobnicate"}, "unknown subcommand 'frobnicate'"},
      {{"--frobnicate"}, "--frobnicate"},
      {{"dump", lib, "--verbose"}, "dump: The following argument was not expected: --verbose"},
      {{"check", "-x"}, "check: The following argument was not expected: -x"},
      {{"dump", lib, "--format", "xml"}, "xml not in {tsv,json}"},
      {{"diff", lib, lib, "--format", "tsv"}, "tsv not in {text,json}"},
      {{"dump", lib, "--format"}, "--format"},
      {{"dump"}, "LIBRARY is required"},
      {{"dump", lib, "--time-limit", "0"}, "--time-limit: Value 0 not in range 1 to 3600"},
      {{"diff", lib, lib, "--time-limit", "1.5"},
       "--time-limit: Value 1.5 is not a whole number in decimal digits"},
      // decimal as written: read in base 8, 03601 would be 1921 seconds, and 0x3 three
      {{"dump", lib, "--time-limit", "03601"}, "--time-limit: Value 3601 not in range 1 to 3600"},
      {{"dump", lib, "--time-limit", "0x3"},
       "--time-limit: Value 0x3 is not a whole number in decimal digits"},
      {{"dump", lib, "--time-limit", "-1"}, "--time-limit"},
      {{"diff", lib}, "NEW is required"},
      {{"check", "a", "b"}, "not expected: b"},
      {{"diff", lib, lib, lib}, "not expected: " + lib},
      // what the files are
      {{"dump", "/no/such/Zevik11_ET.so"}, "no such file: /no/such/Zevik11_ET.so"},
      {{"diff", lib, "/no/such/Zevik11_ET.so"}, "no such file"},
      {{"dump", source}, "is a directory"},
      {{"dump", source + "/catalogue/tables.def"}, "is not a library"},
      {{"dump", ZEVIK_DLL}, "is a Windows DLL"},
      // a program of the build, small in every preset (the sanitizers' packtool is not)
      {{"dump", ZEVIK_PROGRAM}, "exports none of the catalogue's keys"},
      {{"check", "/no/such/folder"}, "no such file or folder: /no/such/folder"},
      {{"check", "/"}, "not within the pack's sources"},
      {{"check", "/dev/null"}, "/dev/null is a character device, neither a folder nor"},
      {{"check", lib}, lib + " is a library or program, not a catalogue table"},
      {{"check", source + "/README.md"}, "README.md is no catalogue table"},
      {{"check", source + "/lib/conventions/exceptions.def"}, "holds no ENTRY"},
      // what the files cannot give
      {{"dump", loop.string()},
       loop.string() + " cannot be opened: its symbolic links form a loop"},
      {{"dump", "/proc/self/mem"}, "cannot read /proc/self/mem: Input/output error"},
  };
  if (!root) {
    cases.push_back({{"dump", locked.string()}, "cannot read " + locked.string()});
    cases.push_back({{"check", locked_table.string()}, "cannot read " + locked_table.string()});
  }
  if (!sanitized.empty()) // not in the sanitizer builds themselves
    cases.push_back({{"dump", sanitized}, sanitized + " is a pack built with AddressSanitizer"});
  for (const Case& c : cases) {
    if (c.args.size() > 1 && c.args[1] == ZEVIK_DLL && !fs::exists(ZEVIK_DLL))
      continue; // no cross build
    const Result run = packtool(c.args);
    std::string shown;
    for (const std::string& a : c.args)
      shown += " " + a;
    EXPECT_EQ(run.status, 2) << shown;
    EXPECT_EQ(run.out, "") << shown;
    EXPECT_TRUE(run.err.starts_with("packtool: ") && lines_of(run.err).size() == 1)
        << shown << ": " << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << shown << ": " << run.err;
  }
}

} // namespace
