// packtool check as the gate: each mistake a translator can plant is a
// finding at its table line, on one line of output; what check passes, the
// build takes, and the build step refuses what check refuses.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "lib/catalogue/host_keys.h"
#include "lib/catalogue/host_texts.h"
#include "tests/support/files.h"
#include "tests/support/run.h"
#include "tests/support/source_tree.h"

namespace {

using support::lines_of;

// Every line but the count is FILE:LINE: and no line holds a control character.
void expect_one_line_each(const std::string& out) {
  const std::vector<std::string> lines = lines_of(out);
  ASSERT_FALSE(lines.empty());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    for (char c : line)
      EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
          << "a control character " << int(c) << " in: " << line;
    if (i + 1 < lines.size()) {
      const std::size_t colon = line.find(':');
      EXPECT_TRUE(colon != line.npos && colon + 1 < line.size() && std::isdigit(line[colon + 1]))
          << "no FILE:LINE at the start of: " << line;
    }
  }
}

struct Planted {
  const char* what;
  std::string key;      // whose table line changes
  std::string from, to; // in that line
  int status;           // of packtool check
  std::string finding;  // a fragment of the finding at the key's line; empty for none
};

// The mistakes of the issue, planted one at a time on a copy of the sources:
// check's status, and the finding at the line that was changed.
TEST(Gate, EachPlantedMistakeIsAFindingAtItsLine) {
  const Planted planted[] = {
      {"a host's text changed", "GetTrMnuFile", "u\"Fail\"", "u\"Faili\"", 1,
       "GetTrMnuFile: the host fixes this text as \"Fail\" (lib/catalogue/host_texts.def:"},
      {"a field label without its colon", "GetTrLblWidth", "u\"Laius :\"", "u\"Laius\"", 1,
       "but the table has \"Laius\": write the host's text back"},
      {"an accelerator lost", "GetDlgYes", "u\"&Jah\"", "u\"Jah\"", 1,
       "GetDlgYes: the host fixes this text as \"&Jah\""},
      {"a date that is no day", "GetTrDate", "15/09/2005", "31/02/2005", 1,
       "GetTrDate: \"31/02/2005\" is no day of the calendar"},
      {"a version of another form", "GetTrVersion", "u\"1.5\"", "u\"1.5/../x\"", 1,
       "GetTrVersion: \"1.5/../x\" is not two numbers of at most four digits"},
      {"a version of five digits", "GetTrVersion", "u\"1.5\"", "u\"12345.1\"", 1,
       "GetTrVersion: \"12345.1\" is not two numbers"},
      {"a code that is not the module's", "GetTrCode", "u\"ET\"", "u\"EN\"", 1,
       "GetTrCode: the host fixes this text as \"ET\""},
      {"the host's compatibility level changed", "GetCompatibility", "u\"2.0\"", "u\"3.0\"", 1,
       "GetCompatibility: the host fixes this text as \"2.0\""},
      {"a host's text changed to one of the same length", "GetTrMnuFile", "u\"Fail\"", "u\"Faiz\"",
       1, "but the table has \"Faiz\": write the host's text back"},
      {"a word no dictionary knows", "GetTrMnuNew", "u\"Uue pildi", "u\"Uue pildji", 1,
       "GetTrMnuNew: unknown word \"pildji\""},
      {"a leap day of a year that is none", "GetTrDate", "15/09/2005", "29/02/1900", 1,
       "GetTrDate: \"29/02/1900\" is no day of the calendar"},
      {"a leap day of a leap year", "GetTrDate", "15/09/2005", "29/02/2000", 0, ""},
      {"a new credit", "GetTrTranslation", "u\"Mari Maasikas\"", "u\"Jaan Tamm\"", 0, ""},
      {"a trigraph", "GetTrDlgPath1", "sulgema!\"", "sulgema!?\?/\"", 1,
       "GetTrDlgPath1: the text holds ?\?/, which the compiler reads as a trigraph: write ?\\?/"},
      {"a line feed in a shared text", "GetTrBtnOk", "u\"OK\"", "u\"O\\nK\"", 1,
       "GetTrBtnOk: listed as sharing a text with GetDlgOk"},
      {"a line break in a shared text", "GetTrMnuSelection", "u\"Valik\"", "u\"Va\\rlik\"", 1,
       "but this text is \"Va\\rlik\""},
      {"a bidirectional control", "GetTrMnuNew", "u\"Uue", "u\"\u202eUue", 1,
       "the line holds a bidirectional control, \\u202E"},
      {"a text of ours ending in a space", "GetTrMnuNew", "loomine\"", "loomine \"", 1,
       "GetTrMnuNew: text ends with a space"},
      {"a text of ours changed", "GetTrMnuNew", "u\"Uue pildi loomine\"", "u\"Uus pilt\"", 0, ""},
      {"a new date and version", "GetTrDate", "15/09/2005", "29/02/2024", 0, ""},
      {"a new version", "GetTrVersion", "u\"1.5\"", "u\"2.10\"", 0, ""},
  };
  for (const Planted& p : planted) {
    const catalogue::Entry& e = entry_of(p.key);
    const SourceTree tree("gate_planted");
    std::vector<std::string> lines = lines_of(tree.read(std::string(e.file)));
    std::string& line = lines.at(e.line - 1);
    const std::size_t at = line.find(p.from);
    ASSERT_NE(at, line.npos) << p.what << ": " << p.from << " not in " << line;
    line.replace(at, p.from.size(), p.to);
    std::string table;
    for (const std::string& l : lines)
      table += l + '\n';
    tree.write(std::string(e.file), table);

    const support::Outcome run = support::packtool({"check", tree.root().string()});
    EXPECT_EQ(run.status, p.status) << p.what << "\n" << run.out;
    EXPECT_EQ(run.err, "") << p.what;
    expect_one_line_each(run.out);
    if (p.finding.empty())
      continue;
    bool found = false;
    for (const std::string& l : lines_of(run.out))
      found = found || (l.starts_with(position_of(e) + ": ") && l.find(p.finding) != l.npos);
    EXPECT_TRUE(found) << p.what << ": no finding at " << position_of(e) << " with \"" << p.finding
                       << "\" in:\n"
                       << run.out;
  }
}

// The build step is the whole check: a tree with one finding and one unknown
// key fails it with both, in the compiler's form; the clean tree passes.
TEST(Gate, TheBuildStepRefusesWhatCheckRefuses) {
  const catalogue::Entry& file = entry_of("GetTrMnuFile");
  const catalogue::Entry& last = catalogue::compiled().back();
  const SourceTree clean("gate_build_clean");
  const support::Outcome passed = support::run({ZEVIK_GATE, clean.root().string()});
  EXPECT_EQ(passed.status, 0) << passed.err;
  EXPECT_EQ(passed.err, "");

  const SourceTree tree("gate_build");
  tree.replace(std::string(file.file), "ENTRY(GetTrMnuFile, u\"Fail\")",
               "ENTRY(GetTrMnuFile, u\"Fail \")");
  const std::string last_line = lines_of(tree.read(std::string(last.file))).at(last.line - 1);
  tree.replace(std::string(last.file), last_line,
               last_line + "\nENTRY(GetTrMnuQuarkPlanted, u\"Uus\")");
  const support::Outcome run = support::run({ZEVIK_GATE, tree.root().string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  const std::string after_last = std::string(last.file) + ":" + std::to_string(last.line + 1);
  EXPECT_EQ(run.err,
            after_last +
                ": error: GetTrMnuQuarkPlanted: the host does not know this key (Zevik11_ET.def "
                "lists the host's keys)\n" +
                position_of(file) + ": error: GetTrMnuFile: text ends with a space\n" +
                position_of(file) +
                ": error: GetTrMnuFile: the host fixes this text as \"Fail\" "
                "(lib/catalogue/host_texts.def:" +
                std::to_string(host_text("GetTrMnuFile")->line) +
                "), but the table has \"Fail \": write the host's text back, or name the "
                "departure and its reason in lib/conventions/departures.def\n");
}

// The rule files are read from the tree they rule: the advice a finding
// gives, followed in the tree's own copy, holds at once; a rule line that
// no longer holds, or says nothing, is a finding at its line.
TEST(Gate, RuleFilesAreReadFromTheTreeTheyRule) {
  const struct {
    const char* what;
    std::string key, table_from, table_to; // planted in the key's line, "" for none
    std::string rule_file, appended;       // to the end of the rule file
    int status;
    std::string finding; // at the key's line; at the rule file's last line after "@"
  } cases[] = {
      {"a departure named", "GetTrMnuFile", "u\"Fail\"", "u\"Faili\"",
       "lib/conventions/departures.def",
       "DEPART(GetTrMnuFile, u\"Faili\", \"the test's reason\")\n", 0, ""},
      {"a departure whose table no longer departs", "GetTrMnuFile", "", "",
       "lib/conventions/departures.def",
       "DEPART(GetTrMnuFile, u\"Faili\", \"the test's reason\")\n", 1,
       "holds the host's text \"Fail\", but lib/conventions/departures.def:"},
      {"a shared text listed", "GetTrMnuNew", "u\"Uue pildi loomine\"", "u\"Fail\"",
       "lib/conventions/shared_texts.def", "SAME_TEXT(GetTrMnuFile, GetTrMnuNew)\n", 0, ""},
      {"a host's text recorded anew", "GetTrMnuFile", "u\"Fail\"", "u\"Faili\"",
       "lib/catalogue/host_texts.def", "", 0, ""},
      {"an exception allowed", "GetTrMnuNew", "u\"Uue", "u\"uue", "lib/conventions/exceptions.def",
       "ALLOW(LowerCaseStart, GetTrMnuNew)\n", 0, ""},
      {"a malformed departure", "GetTrMnuFile", "", "", "lib/conventions/departures.def",
       "DEPART(GetTrMnuFile, \"Faili\")\n", 1,
       "@: the line is neither DEPART(Key, u\"text\", \"reason\") nor a comment"},
      {"an exception of no rule", "GetTrMnuFile", "", "", "lib/conventions/exceptions.def",
       "ALLOW(UpperCaseEnd, GetTrMnuFile)\n", 1,
       "@: no rule is called UpperCaseEnd: the rules are"},
      {"a word listed", "GetTrMnuNew", "u\"Uue pildi", "u\"Uue pildj", "lib/spell/words.txt",
       "pildj\n", 0, ""},
      {"a word list line of two words", "GetTrMnuFile", "", "", "lib/spell/words.txt",
       "kaks sõna\n", 1, "@: \"kaks sõna\" is not one word of letters"},
  };
  for (const auto& c : cases) {
    const catalogue::Entry& e = entry_of(c.key);
    const SourceTree tree("gate_rules");
    if (!c.table_from.empty())
      tree.replace(std::string(e.file), c.key + ", " + c.table_from, c.key + ", " + c.table_to);
    if (c.rule_file == "lib/catalogue/host_texts.def")
      tree.replace(c.rule_file, "HOST_TEXT(GetTrMnuFile, u\"Fail\")",
                   "HOST_TEXT(GetTrMnuFile, u\"Faili\")");
    tree.write(c.rule_file, tree.read(c.rule_file) + c.appended);
    const support::Outcome run = support::run({ZEVIK_PACKTOOL, "check", tree.root().string()});
    EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.out;
    expect_one_line_each(run.out);
    if (c.finding.empty())
      continue;
    const std::string at = c.finding.starts_with('@')
                               ? c.rule_file + ":" +
                                     std::to_string(lines_of(tree.read(c.rule_file)).size()) +
                                     c.finding.substr(1)
                               : position_of(e) + ": " + c.key + ": " + c.finding;
    EXPECT_NE(run.out.find(at), run.out.npos) << c.what << ": no \"" << at << "\" in:\n" << run.out;
  }
}

// One slip is one finding: a line written twice is declared twice, not also
// the same text as itself; a key in other capitals gets its guess and not a
// word on the key's form besides.
TEST(Gate, OneSlipIsOneFinding) {
  const struct {
    const char* what;
    std::string key, from, to;         // in the key's line
    std::vector<std::string> findings; // fragments, one a finding, in order
  } slips[] = {
      {"a line written twice", "GetTrMnuExit", ")", ")\n@", {"key is declared twice, first at "}},
      {"a key in other capitals",
       "GetTrMnuExit",
       "GetTrMnuExit",
       "GetTrmnuExit",
       {"GetTrmnuExit: the host does not know this key (Zevik11_ET.def lists the host's keys): "
        "did you mean GetTrMnuExit?",
        "GetTrMnuExit: the host looks this key up, but no table of the catalogue declares it"}},
  };
  for (const auto& s : slips) {
    const catalogue::Entry& e = entry_of(s.key);
    const SourceTree tree("gate_slips");
    const std::string line = lines_of(tree.read(std::string(e.file))).at(e.line - 1);
    std::string changed = line;
    const std::size_t at = changed.rfind(s.from);
    changed.replace(at, s.from.size(), s.to);
    if (const std::size_t again = changed.find('@'); again != changed.npos)
      changed.replace(again, 1, line);
    tree.replace(std::string(e.file), line, changed);
    const support::Outcome run = support::run({ZEVIK_PACKTOOL, "check", tree.root().string()});
    std::vector<std::string> found = lines_of(run.out);
    found.pop_back(); // the count
    ASSERT_EQ(found.size(), s.findings.size()) << s.what << ":\n" << run.out;
    for (std::size_t i = 0; i < found.size(); ++i)
      EXPECT_NE(found[i].find(s.findings[i]), std::string::npos)
          << s.what << ": no \"" << s.findings[i] << "\" in\n  " << found[i];
  }
}

// A chain of tables that is no circle is read as deep as the compiler reads
// it, and one deeper is said to be too deep, not a circle.
TEST(Gate, ADeepChainOfTablesIsNoCircle) {
  for (const int depth : {10, 200}) {
    const SourceTree tree("gate_chain");
    tree.write("catalogue/tables.def",
               tree.read("catalogue/tables.def") + "#include \"catalogue/chain1.def\"\n");
    for (int i = 1; i < depth; ++i)
      tree.write("catalogue/chain" + std::to_string(i) + ".def",
                 "#include \"chain" + std::to_string(i + 1) + ".def\"\n");
    tree.write("catalogue/chain" + std::to_string(depth) + ".def", "// the end\n");
    const catalogue::Sources sources = catalogue::read_sources(tree.root());
    if (depth == 10) {
      EXPECT_EQ(tree.problems(), "") << depth;
      continue;
    }
    ASSERT_FALSE(sources.problems.empty());
    const std::string first = catalogue::finding_line(sources.problems.front());
    EXPECT_NE(first.find(": the tables are nested more than 199 deep, more than the compiler "
                         "reads: include "),
              first.npos)
        << first;
    EXPECT_EQ(tree.problems().find("circle"), std::string::npos) << tree.problems();
  }
}

// A tree the build step cannot read is no clean tree: it stops the build, in
// one line, and never waits on a FIFO for a writer.
TEST(Gate, TheBuildStepRefusesATreeItCannotRead) {
  const SourceTree fifo("gate_fifo");
  const std::filesystem::path tables = fifo.root() / "catalogue/tables.def";
  std::filesystem::remove(tables);
  ASSERT_EQ(mkfifo(tables.c_str(), 0600), 0);
  const struct {
    const char* what;
    std::string root;
  } trees[] = {{"a missing tree", (fifo.root() / "none").string()},
               {"a tree whose tables.def is a FIFO", fifo.root().string()}};
  for (const auto& t : trees) {
    const support::Outcome run = support::run({ZEVIK_GATE, t.root});
    EXPECT_EQ(run.status, 2) << t.what << ": " << run.err;
    EXPECT_EQ(run.out, "") << t.what;
    EXPECT_EQ(lines_of(run.err).size(), 1u) << t.what << ": " << run.err;
    EXPECT_NE(run.err.find("tables.def"), run.err.npos) << t.what << ": " << run.err;
  }
}

TEST(Gate, ACircleOfTablesIsOneFindingNamingIt) {
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files; // written after tables.def's lines
    std::string finding;
  } circles[] = {
      {"tables.def includes itself",
       {{"catalogue/tables.def", "#include \"catalogue/tables.def\"\n"}},
       ": the tables include one another in a circle: catalogue/tables.def -> "
       "catalogue/tables.def: take this #include out"},
      {"two tables include each other",
       {{"catalogue/tables.def", "#include \"catalogue/a.def\"\n"},
        {"catalogue/a.def", "#include \"b.def\"\n"},
        {"catalogue/b.def", "#include \"catalogue/a.def\"\n"}},
       ": the tables include one another in a circle: catalogue/a.def -> catalogue/b.def -> "
       "catalogue/a.def: take this #include out"},
  };
  for (const auto& c : circles) {
    const SourceTree tree("gate_circle");
    for (const auto& [file, added] : c.files)
      tree.write(file, tree.read(file) + added);
    const catalogue::Sources sources = catalogue::read_sources(tree.root());
    EXPECT_EQ(sources.entries.size(), catalogue::compiled().size()) << c.what;
    ASSERT_EQ(sources.problems.size(), 1u) << c.what << ": " << tree.problems();
    const std::string file = c.files.back().first;
    EXPECT_EQ(catalogue::finding_line(sources.problems.front()),
              file + ":" + std::to_string(lines_of(tree.read(file)).size()) + c.finding)
        << c.what;
  }
}

TEST(Gate, DidYouMeanIsQuickForAnyKeyAndAFindingCutsALongKey) {
  const catalogue::HostKeys host = catalogue::read_host_keys(ZEVIK_SOURCE_DIR);
  const std::string slip = "GetTrMnuRecentFile", longer(1 << 20, 'X');
  for (const std::string& key : {slip, "GetTrMnu" + longer, longer + "GetTrMnuFile"}) {
    const catalogue::Entry entry{key, u"", "catalogue/x.def", 3};
    const auto start = std::chrono::steady_clock::now();
    const std::vector<catalogue::Finding> found = catalogue::check_keys({&entry, 1}, host);
    const auto took = std::chrono::steady_clock::now() - start;
    // the quadratic search took 29 s for such a key, one pass takes well under
    // a tenth of a second: the bound leaves room for a sanitizer on a busy machine
    EXPECT_LT(took, std::chrono::seconds(5)) << key.size() << " characters";
    ASSERT_FALSE(found.empty());
    const std::string line = catalogue::finding_line(found.front());
    if (key == slip) {
      EXPECT_NE(line.find("did you mean GetTrMnuRecentFiles?"), line.npos) << line;
    } else {
      EXPECT_EQ(line.find("did you mean"), line.npos) << line.substr(0, 200);
      EXPECT_LT(line.size(), 250u) << line.substr(0, 200);
      EXPECT_NE(line.find("... (a key of " + std::to_string(key.size()) + " characters): "),
                line.npos)
          << line.substr(0, 200);
    }
  }
}

// The guesses are bounded for the whole check, not only for each key: of
// 100,000 slips, each one letter from a host key, only the first kSearches
// get a guess by distance (a guess for each took 66 s). Counted, not timed,
// so a slow or busy machine gives the same answer.
TEST(Gate, DidYouMeanIsBoundedForAWholeCheck) {
  const catalogue::HostKeys host = catalogue::read_host_keys(ZEVIK_SOURCE_DIR);
  std::set<std::string> host_folded, slips;
  for (const catalogue::HostKey& h : host.keys)
    host_folded.insert(catalogue::folded(h.key));
  for (std::size_t at = 3; slips.size() < 100000; ++at)
    for (const catalogue::HostKey& h : host.keys)
      for (char digit = '0'; digit <= '9' && at < h.key.size(); ++digit)
        if (std::string slip = h.key.substr(0, at) + digit + h.key.substr(at + 1);
            !host_folded.count(catalogue::folded(slip)))
          slips.insert(std::move(slip));
  std::vector<catalogue::Entry> entries;
  for (const std::string& k : slips)
    entries.push_back({k, u"", "catalogue/x.def", 3});
  std::size_t unknown = 0, guessed = 0;
  for (const catalogue::Finding& f : catalogue::check_keys(entries, host))
    if (f.problem.starts_with("the host does not know this key"))
      ++unknown, guessed += f.problem.find("did you mean") != std::string::npos;
  EXPECT_EQ(unknown, slips.size());
  EXPECT_EQ(guessed, catalogue::KeyGuesser::kSearches);
}

// An entry that writes no zero within its count, or writes past the count, is
// no text to print: the pack is refused, its key named.
TEST(Gate, APackThatBreaksTheCopyIsRefusedWithTheKey) {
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

} // namespace
