// lib/verdict's whole check, asked in this process as packtool check and the
// build step ask it: each mistake a translator can plant is one finding at its
// table line, and the rule files are the tree's own. Then the command lines
// themselves: check prints what the verdict finds, and the build step refuses
// what check refuses.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <string>
#include <vector>

#include "lib/catalogue/host_texts.h"
#include "lib/text/notation.h"
#include "lib/verdict/verdict.h"
#include "tests/support/files.h"
#include "tests/support/findings.h"
#include "tests/support/run.h"
#include "tests/support/source_tree.h"

namespace {

using support::lines_of;

// What packtool check makes of a tree, asked of the verdict in this process,
// where the dictionary is loaded once: the status, each finding a line as the
// tool prints it, and what wrong input says.
support::Outcome check(const SourceTree& tree) {
  support::Outcome run;
  try {
    const conventions::Checked checked = verdict::check_tree(tree.root());
    run.status = checked.findings.empty() ? 0 : 1;
    run.out = support::finding_lines(checked.findings);
  } catch (const std::exception& e) {
    run.status = 2;
    run.err = e.what();
  }
  return run;
}

// Every line is FILE:LINE:, but the count that ends packtool's output, and
// no line holds a control character.
void expect_one_line_each(const std::string& out, bool counted = false) {
  const std::vector<std::string> lines = lines_of(out);
  ASSERT_TRUE(!counted || !lines.empty());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    for (char c : line)
      EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
          << "a control character " << int(c) << " in: " << line;
    if (!counted || i + 1 < lines.size()) {
      const std::size_t colon = line.find(':');
      EXPECT_TRUE(colon != line.npos && colon + 1 < line.size() && std::isdigit(line[colon + 1]))
          << "no FILE:LINE at the start of: " << line;
    }
  }
}

struct Planted {
  const char* what;
  std::string key; // whose table line changes
  // `from` in that line becomes `to`; with no `from`, `to` is the whole text,
  // in which {} stands for the text the table has now (a text of the pack's
  // own, free to change, is never assumed)
  std::string from, to;
  int status;          // of packtool check
  std::string finding; // a fragment of the finding at the key's line; empty for none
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
      {"a date that is no day", "GetTrDate", "", "31/02/2005", 1,
       "GetTrDate: \"31/02/2005\" is no day of the calendar"},
      {"a version of another form", "GetTrVersion", "", "1.5/../x", 1,
       "GetTrVersion: \"1.5/../x\" is not two numbers of at most four digits"},
      {"a version of five digits", "GetTrVersion", "", "12345.1", 1,
       "GetTrVersion: \"12345.1\" is not two numbers"},
      {"a code that is not the module's", "GetTrCode", "u\"ET\"", "u\"EN\"", 1,
       "GetTrCode: the host fixes this text as \"ET\""},
      {"the host's compatibility level changed", "GetCompatibility", "u\"2.0\"", "u\"3.0\"", 1,
       "GetCompatibility: the host fixes this text as \"2.0\""},
      {"a host's text changed to one of the same length", "GetTrMnuFile", "u\"Fail\"", "u\"Faiz\"",
       1, "but the table has \"Faiz\": write the host's text back"},
      {"a word no dictionary knows", "GetTrMnuNew", "", "{} pildji", 1,
       "GetTrMnuNew: unknown word \"pildji\""},
      {"a leap day of a year that is none", "GetTrDate", "", "29/02/1900", 1,
       "GetTrDate: \"29/02/1900\" is no day of the calendar"},
      {"a leap day of a leap year", "GetTrDate", "", "29/02/2000", 0, ""},
      {"a new credit", "GetTrTranslation", "", "Jaan Tamm", 0, ""},
      {"a credit with the letters of a name", "GetTrTranslation", "", "Žanna Šmidt, Jürgen Ødegård",
       0, ""},
      {"a trigraph", "GetTrDlgPath1", "sulgema!\"", "sulgema!?\?/\"", 1,
       "GetTrDlgPath1: the text holds ?\?/, which the compiler reads as a trigraph: write ?\\?/"},
      {"a line feed in a shared text", "GetTrBtnOk", "u\"OK\"", "u\"O\\nK\"", 1,
       "GetTrBtnOk: listed as sharing a text with GetDlgOk"},
      {"a line break in a shared text", "GetTrMnuSelection", "u\"Valik\"", "u\"Va\\rlik\"", 1,
       "but this text is \"Va\\rlik\""},
      {"a bidirectional control", "GetTrMnuNew", "", "\u202e{}", 1,
       "the line holds a bidirectional control, \\u202E"},
      {"a text of ours ending in a space", "GetTrMnuNew", "", "{} ", 1,
       "GetTrMnuNew: text ends with a space"},
      {"a text of ours changed", "GetTrMnuNew", "", "Uus pilt", 0, ""},
      {"a new date and version", "GetTrDate", "", "29/02/2024", 0, ""},
      {"a new version", "GetTrVersion", "", "2.10", 0, ""},
  };
  for (const Planted& p : planted) {
    const catalogue::Entry& e = entry_of(p.key);
    const SourceTree tree("gate_planted");
    if (p.from.empty()) {
      std::string text = p.to;
      if (const std::size_t now = text.find("{}"); now != text.npos)
        text.replace(now, 2, text::notation(e.text, true));
      tree.set_text(p.key, text);
    } else {
      std::vector<std::string> lines = lines_of(tree.read(std::string(e.file)));
      std::string& line = lines.at(e.line - 1);
      const std::size_t at = line.find(p.from);
      ASSERT_NE(at, line.npos) << p.what << ": " << p.from << " not in " << line;
      line.replace(at, p.from.size(), p.to);
      std::string table;
      for (const std::string& l : lines)
        table += l + '\n';
      tree.write(std::string(e.file), table);
    }

    const support::Outcome run = check(tree);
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

// The command line prints what the verdict finds, whole and in its order,
// then the count, and exits 1; a clean tree is the count alone and 0.
TEST(Gate, CheckPrintsWhatTheVerdictFinds) {
  const std::string entries = std::to_string(catalogue::compiled().size()) + " entries, ";
  const SourceTree clean("gate_command_clean");
  const support::Outcome passed = support::packtool({"check", clean.root().string()});
  EXPECT_EQ(passed.status, 0) << passed.out;
  EXPECT_EQ(passed.err, "");
  EXPECT_EQ(passed.out, entries + "no findings\n");

  const SourceTree tree("gate_command");
  const catalogue::Entry& file = entry_of("GetTrMnuFile");
  tree.replace(std::string(file.file), "HOST(GetTrMnuFile, u\"Fail\"",
               "HOST(GetTrMnuFile, u\"Fail \"");
  const support::Outcome verdict = check(tree);
  ASSERT_EQ(verdict.status, 1) << verdict.err;
  const std::size_t findings = lines_of(verdict.out).size();
  ASSERT_GE(findings, 2u) << verdict.out;
  const support::Outcome run = support::packtool({"check", tree.root().string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, verdict.out + entries + std::to_string(findings) + " findings\n");
  expect_one_line_each(run.out, true);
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
  tree.replace(std::string(file.file), "HOST(GetTrMnuFile, u\"Fail\"",
               "HOST(GetTrMnuFile, u\"Fail \"");
  const std::string last_line = lines_of(tree.read(std::string(last.file))).at(last.line - 1);
  tree.replace(std::string(last.file), last_line,
               last_line + "\nENTRY(GetTrMnuQuarkPlanted, u\"Uus\", Item, \"New\")");
  const support::Outcome run = support::run({ZEVIK_GATE, tree.root().string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  const std::string after_last = std::string(last.file) + ":" + std::to_string(last.line + 1);
  // in table and line order, whichever part of the check found each
  EXPECT_EQ(run.err, position_of(file) + ": error: GetTrMnuFile: text ends with a space\n" +
                         position_of(file) +
                         ": error: GetTrMnuFile: the host fixes this text as \"Fail\" "
                         "(lib/catalogue/host_texts.def:" +
                         std::to_string(host_text("GetTrMnuFile")->line) +
                         "), but the table has \"Fail \": write the host's text back, or name "
                         "the departure and its reason in lib/conventions/departures.def\n" +
                         after_last +
                         ": error: GetTrMnuQuarkPlanted: the host does not know this key "
                         "(Zevik11_ET.def lists the host's keys)\n");
}

// The rule files are read from the tree they rule: the advice a finding
// gives, followed in the tree's own copy, holds at once; a rule line that
// no longer holds, or says nothing, is a finding at its line.
TEST(Gate, RuleFilesAreReadFromTheTreeTheyRule) {
  const struct {
    const char* what;
    // planted in the key's line, "" for none; "*" for the whole text of the pack's
    // own, which is never assumed
    std::string key, table_from, table_to;
    std::string rule_file, appended; // to the end of the rule file
    int status;
    // at the key's line; at the rule file's last line after "@"; as it is after "!"
    std::string finding;
  } cases[] = {
      {"a departure named", "GetTrMnuFile", "u\"Fail\"", "u\"Faili\"",
       "lib/conventions/departures.def",
       "DEPART(GetTrMnuFile, u\"Faili\", \"the test's reason\")\n", 0, ""},
      {"a departure whose table no longer departs", "GetTrMnuFile", "", "",
       "lib/conventions/departures.def",
       "DEPART(GetTrMnuFile, u\"Faili\", \"the test's reason\")\n", 1,
       "holds the host's text \"Fail\", but lib/conventions/departures.def:"},
      {"a shared text listed", "GetTrMnuNew", "*", "Fail", "lib/conventions/shared_texts.def",
       "SAME_TEXT(GetTrMnuFile, GetTrMnuNew)\n", 0, ""},
      // the host's record is the host's, held to the one the tool was built with
      {"a host's text recorded anew", "GetTrMnuFile", "u\"Fail\"", "u\"Faili\"",
       "lib/catalogue/host_texts.def", "", 1,
       "!lib/catalogue/host_texts.def:" + std::to_string(host_text("GetTrMnuFile")->line) +
           ": GetTrMnuFile: the host's text for GetTrMnuFile is \"Fail\", but this line records "
           "\"Faili\": write the host's text back; a departure is named in "
           "lib/conventions/departures.def"},
      {"an exception allowed", "GetTrMnuNew", "*", "uus pilt", "lib/conventions/exceptions.def",
       "ALLOW(LowerCaseStart, GetTrMnuNew)\n", 0, ""},
      {"a malformed departure", "GetTrMnuFile", "", "", "lib/conventions/departures.def",
       "DEPART(GetTrMnuFile, \"Faili\")\n", 1,
       "@: the line is neither DEPART(Key, u\"text\", \"reason\") nor a comment"},
      {"an exception of no rule", "GetTrMnuFile", "", "", "lib/conventions/exceptions.def",
       "ALLOW(UpperCaseEnd, GetTrMnuFile)\n", 1,
       "@: no rule is called UpperCaseEnd: the rules are"},
      {"an exception of a rule that takes none", "GetTrMnuFile", "", "",
       "lib/conventions/exceptions.def", "ALLOW(TrailingSpace, GetTrMnuFile)\n", 1,
       "@: no rule is called TrailingSpace that takes exceptions: the rules are IrregularKey, "},
      {"a word listed", "GetTrMnuNew", "*", "Uus pildj", "lib/spell/words.txt", "pildj\n", 0, ""},
      {"a word list line of two words", "GetTrMnuFile", "", "", "lib/spell/words.txt",
       "kaks sõna\n", 1, "@: \"kaks sõna\" is not one word of letters"},
  };
  for (const auto& c : cases) {
    const catalogue::Entry& e = entry_of(c.key);
    const SourceTree tree("gate_rules");
    if (c.table_from == "*")
      tree.set_text(c.key, c.table_to);
    else if (!c.table_from.empty())
      tree.replace(std::string(e.file), c.key + ", " + c.table_from, c.key + ", " + c.table_to);
    if (c.rule_file == "lib/catalogue/host_texts.def")
      tree.replace(c.rule_file, "HOST_TEXT(GetTrMnuFile, u\"Fail\")",
                   "HOST_TEXT(GetTrMnuFile, u\"Faili\")");
    tree.write(c.rule_file, tree.read(c.rule_file) + c.appended);
    const support::Outcome run = check(tree);
    EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.out;
    expect_one_line_each(run.out);
    if (c.finding.empty())
      continue;
    const std::string at = c.finding.starts_with('!') ? c.finding.substr(1)
                           : c.finding.starts_with('@')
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
    const std::string out = check(tree).out;
    const std::vector<std::string> found = lines_of(out);
    ASSERT_EQ(found.size(), s.findings.size()) << s.what << ":\n" << out;
    for (std::size_t i = 0; i < found.size(); ++i)
      EXPECT_NE(found[i].find(s.findings[i]), std::string::npos)
          << s.what << ": no \"" << s.findings[i] << "\" in\n  " << found[i];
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

} // namespace
