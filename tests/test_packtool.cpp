// packtool as a translator runs it: on the sources, on the built pack, on two
// small fixture packs, and on input it must refuse.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/pack.h"
#include "tools/conventions/catalogue_sources.h"
#include "tools/conventions/conventions.h"

namespace {

namespace fs = std::filesystem;

struct Result {
  int status;
  std::string out, err;
};

std::string shell_quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s)
    q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// A folder of this test process's own, gone when it ends.
const fs::path& scratch() {
  struct Folder {
    fs::path path = fs::temp_directory_path() / ("packtool_test_" + std::to_string(getpid()));
    Folder() { fs::create_directories(path); }
    ~Folder() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  };
  static const Folder folder;
  return folder.path;
}

Result packtool(const std::vector<std::string>& args, const fs::path& cwd = fs::current_path()) {
  std::string command = "cd " + shell_quoted(cwd.string()) + " && " + shell_quoted(ZEVIK_PACKTOOL);
  for (const std::string& a : args)
    command += ' ' + shell_quoted(a);
  const fs::path out = scratch() / "out", err = scratch() / "err";
  command += " >" + shell_quoted(out.string()) + " 2>" + shell_quoted(err.string());
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(out), read_file(err)};
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

std::string finding_lines(std::span<const conventions::Entry> entries) {
  std::string all;
  for (const auto& f : conventions::check(entries))
    all += f.file + ":" + std::to_string(f.line) + ": " + f.key + ": " + f.problem + "\n";
  return all;
}

TEST(PackTool, SourcesParseToTheCompiledCatalogue) {
  const conventions::Sources sources = conventions::read_sources(ZEVIK_SOURCE_DIR);
  EXPECT_TRUE(sources.problems.empty()) << sources.problems.front().problem;
  const auto compiled = conventions::catalogue();
  ASSERT_EQ(sources.entries.size(), compiled.size());
  for (std::size_t i = 0; i < compiled.size(); ++i) {
    const conventions::SourceEntry& parsed = sources.entries[i];
    const conventions::Entry& e = compiled[i];
    EXPECT_EQ(parsed.key, e.key);
    EXPECT_EQ(parsed.text, e.text) << e.key;
    EXPECT_EQ(parsed.file, e.file) << e.key;
    EXPECT_EQ(parsed.line, e.line) << e.key;
  }
}

// Given the folder or found from one inside it, check says what the compiled-in check says.
TEST(PackTool, CheckAgreesWithTheCompiledCheck) {
  const std::string findings = finding_lines(conventions::catalogue());
  const std::size_t count = lines_of(findings).size();
  const std::string expected =
      findings + std::to_string(conventions::catalogue().size()) + " entries, " +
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
  std::ofstream(repo / "catalogue/menu.def") << "// File menu\n"
                                                "ENTRY(GetTrMnuFile, u\"Fail\")\n"
                                                "ENTRY(GetTrMnuOpen, u\"Avamine \")\n"
                                                "ENTRY(GetTrMnuSave, u\"Salvestamine.\")\n"
                                                "ENTRY(GetTrMnuCloseAll, u\"Sulge kõik\")\n"
                                                "ENTRY(GetTrMnuClose, u\"Sul\\u00a0ge\")\n"
                                                "ENTRY(GetTrMnuPrint, u\"Prindi)\n"
                                                "ENTRY(GetTrMnuExit, u\"V\\elju\")\n"
                                                "ENTRY(GetTrMnuNew u\"Uus\")\n"
                                                "ENTRY(GetTrMnuRevert, u\"Taasta\")  // a note\n";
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
}

// Texts in the tables' notation: a line break as \r.
std::string notation(std::u16string_view text) {
  std::string out;
  for (char16_t c : text)
    out += c == u'\r' ? "\\r" : conventions::to_utf8(std::u16string_view(&c, 1));
  return out;
}

TEST(PackTool, DumpYieldsWhatTheEntriesYieldInSourceOrder) {
  const Result tsv = packtool({"dump", ZEVIK_LIBRARY});
  EXPECT_EQ(tsv.status, 0);
  EXPECT_EQ(tsv.err, "");
  const std::vector<std::string> lines = lines_of(tsv.out);
  const auto catalogue = conventions::catalogue();
  ASSERT_EQ(lines.size(), catalogue.size());
  for (std::size_t i = 0; i < catalogue.size(); ++i) {
    const std::string key(catalogue[i].key);
    const std::u16string text = text_of(key.c_str());
    EXPECT_EQ(lines[i], key + "\t" + std::to_string(text.size()) + "\t" + notation(text));
  }

  // JSON escapes the double quote, the backslash and the line break
  const Result json = packtool({"dump", "--format=json", ZEVIK_LIBRARY});
  EXPECT_EQ(json.status, 0);
  std::string expected = "[\n";
  for (std::size_t i = 0; i < catalogue.size(); ++i) {
    const std::string key(catalogue[i].key);
    const std::u16string text = text_of(key.c_str());
    std::string escaped;
    for (char16_t c : text)
      escaped += c == u'\r'   ? "\\r"
                 : c == u'"'  ? "\\\""
                 : c == u'\\' ? "\\\\"
                              : conventions::to_utf8(std::u16string_view(&c, 1));
    expected += "  {\"key\": \"" + key + "\", \"length\": " + std::to_string(text.size()) +
                ", \"text\": \"" + escaped + "\"}" + (i + 1 < catalogue.size() ? ",\n" : "\n");
  }
  EXPECT_EQ(json.out, expected + "]\n");
}

TEST(PackTool, DumpListsTheKeysALibraryLacks) {
  const Result run = packtool({"dump", ZEVIK_FIXTURE_OLD});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "GetCompatibility\t3\t2.0\n"
                     "GetTrMnuFile\t4\tFail\n"
                     "GetTrMnuOpen\t7\tAvamine\n"
                     "GetTrDlgMain1\t39\tPilt \"%s\" on muudetud.\\rKas salvestada ?\n");
  const std::string prefix = std::string(ZEVIK_FIXTURE_OLD) + ": ";
  EXPECT_NE(run.err.find(prefix + "missing key GetTrLanguage\n"), std::string::npos);
  EXPECT_NE(run.err.find(prefix + "missing key GetShpMsgStreamError\n"), std::string::npos);
  EXPECT_EQ(run.err.find("GetTrMnuFile"), std::string::npos);
  EXPECT_NE(run.err.find(prefix + "lacks 942 keys of the catalogue\n"), std::string::npos);
}

TEST(PackTool, DiffShowsEveryChangeInSourceOrderThenUnknownKeys) {
  const Result run = packtool({"diff", ZEVIK_FIXTURE_OLD, ZEVIK_FIXTURE_NEW});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "GetTrMnuFile: changed from \"Fail\" to \"Faili\"\n"
            "GetTrMnuOpen: missing, was \"Avamine\"\n"
            "GetTrMnuClose: added, \"Sulge\"\n"
            "GetTrDlgMain1: changed from \"Pilt \\\"%s\\\" on muudetud.\\rKas salvestada ?\" "
            "to \"Pilti \\\"%s\\\" on muudetud.\\rKas salvestada ?\"\n"
            "GetTrMnuBrandNew: added, \"Uus k\xc3\xa4sk\"\n"
            "GetTrMnuRetired: missing, was \"Vana k\xc3\xa4sk\"\n"
            "2 changed, 2 added, 2 missing\n");

  const Result same = packtool({"diff", ZEVIK_LIBRARY, ZEVIK_LIBRARY});
  EXPECT_EQ(same.status, 0);
  EXPECT_EQ(same.out, "");
}

TEST(PackTool, HelpNamesEverySubcommand) {
  const Result run = packtool({"--help"});
  EXPECT_EQ(run.status, 0);
  for (const char* usage : {"packtool check [DIR]", "packtool dump LIBRARY [--format tsv|json]",
                            "packtool diff OLD NEW"})
    EXPECT_NE(run.out.find(usage), std::string::npos) << usage;
}

TEST(PackTool, RefusesBadInputInOneLineWithStatus2) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const std::string lib = ZEVIK_LIBRARY, source = ZEVIK_SOURCE_DIR;
  const std::vector<Case> cases = {
      {{}, "no subcommand"},
      {{"frobnicate"}, "unknown subcommand 'frobnicate'"},
      {{"dump", lib, "--verbose"}, "unknown option --verbose for dump"},
      {{"check", "-x"}, "unknown option -x for check"},
      {{"dump", lib, "--format", "xml"}, "unknown format 'xml'"},
      {{"dump", lib, "--format"}, "--format needs a value"},
      {{"dump"}, "dump takes one library"},
      {{"diff", lib}, "diff takes two libraries"},
      {{"check", "a", "b"}, "check takes at most one folder"},
      {{"dump", "/no/such/Zevik11_ET.so"}, "no such file: /no/such/Zevik11_ET.so"},
      {{"diff", lib, "/no/such/Zevik11_ET.so"}, "no such file"},
      {{"dump", source}, "is a directory"},
      {{"dump", source + "/catalogue/tables.def"}, "is not a library"},
      {{"dump", ZEVIK_DLL}, "is a Windows DLL"},
      {{"dump", ZEVIK_PACKTOOL}, "exports none of the catalogue's keys"},
      {{"check", "/no/such/folder"}, "no such folder"},
      {{"check", "/"}, "not within the pack's sources"},
  };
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
