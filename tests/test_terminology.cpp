// The glossary, docs/terminology.md, held to the catalogue: the tree's own
// glossary bears out every row, and each kind of stale or wrong row is a
// finding at its line, in check as in the build. A translator trusts "ours" to
// mean free to change and "host" to mean fixed; a wrong row breaks the link
// between a menu item and the fixed message it opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "lib/catalogue/host_texts.h"
#include "lib/catalogue/sources.h"
#include "lib/glossary/glossary.h"
#include "lib/text/utf.h"
#include "lib/verdict/verdict.h"
#include "tests/support/files.h"
#include "tests/support/source_tree.h"

namespace {

namespace fs = std::filesystem;
using catalogue::Rule;

std::vector<catalogue::Finding> glossary_findings(const fs::path& repository) {
  const catalogue::Sources sources = catalogue::read_sources(repository);
  return glossary::check(repository, sources.views(), catalogue::read_host_texts(repository));
}

std::string lines_of(const std::vector<catalogue::Finding>& findings) {
  std::string all;
  for (const catalogue::Finding& f : findings)
    all += "\n  " + catalogue::finding_line(f);
  return all;
}

// The tree's own glossary, of its keys and of its words.
std::vector<catalogue::Finding> tree_findings(bool keys) {
  std::vector<catalogue::Finding> found;
  for (catalogue::Finding& f : glossary_findings(ZEVIK_SOURCE_DIR))
    if ((f.rule == Rule::GlossaryKey) == keys)
      found.push_back(std::move(f));
  return found;
}

TEST(Terminology, EveryKeyTheGlossaryNamesIsDeclared) {
  const std::vector<catalogue::Finding> findings = tree_findings(true);
  EXPECT_TRUE(findings.empty()) << lines_of(findings);
}

TEST(Terminology, HostWordsStandInTheFixedTextTheyCiteAndOursKeysAreThePacksOwn) {
  const std::string text = support::read_file(fs::path(ZEVIK_SOURCE_DIR) / glossary::kGlossaryFile);
  const std::vector<std::string> lines = support::lines_of(text);
  ASSERT_GT(std::ranges::count_if(lines, [](const std::string& l) { return l.starts_with("| "); }),
            400)
      << glossary::kGlossaryFile << ": the table of terms was not found";
  const std::vector<catalogue::Finding> findings = tree_findings(false);
  EXPECT_TRUE(findings.empty()) << lines_of(findings);
}

// A copy of the tree with a glossary of one row: planted rows and edits are
// findings at the row, sound ones none.
struct Plant {
  const char* what;
  // the row, made from the tree's host record and own texts; and an edit of
  // the copy's tables, if any
  std::function<std::string(const SourceTree&)> row;
  std::function<void(const SourceTree&)> edit;
  bool found; // a finding at the row is expected
  Rule rule = Rule::GlossaryWord;
};

// An entry the pack writes itself whose text is a plain word or phrase, as
// the copy's tables hold it today, whatever it is.
const catalogue::SourceEntry& own_entry(const SourceTree& tree) {
  static std::vector<catalogue::SourceEntry> kept;
  const catalogue::HostTexts host = catalogue::read_host_texts(tree.root());
  for (catalogue::SourceEntry& e : catalogue::read_sources(tree.root()).entries)
    if (!host.find(e.key) && e.key.starts_with("GetTrMnu") && e.text.size() >= 6 &&
        std::ranges::all_of(e.text, [](char16_t c) { return c == u' ' || c >= u'A'; })) {
      kept.push_back(std::move(e));
      return kept.back();
    }
  throw std::runtime_error("no plain text of the pack's own");
}

std::string first_word(const std::u16string& text) {
  return text::utf8(text.substr(0, text.find(u' ')));
}

const Plant kPlants[] = {
    {"a host word in its fixed text",
     [](const SourceTree&) { return "| file (menu) | fail | host | `GetTrMnuFile` |"; }, nullptr,
     false},
    {"a host row's second word that no fixed text holds",
     [](const SourceTree&) { return "| file (menu) | fail / xyzzykala | host | `GetTrMnuFile` |"; },
     nullptr, true},
    {"a second word cut behind its note is still held",
     [](const SourceTree&) {
       return "| file (menu) | fail (the menu) / xyzzykala (the thing) | host | `GetTrMnuFile` |";
     },
     nullptr, true},
    {"a host word citing a text of the pack's own",
     [](const SourceTree& tree) {
       const catalogue::SourceEntry& e = own_entry(tree);
       return "| term | " + first_word(e.text) + " | host (`" + e.key + "`) | `" + e.key + "` |";
     },
     nullptr, true},
    {"an ours word in its own text",
     [](const SourceTree& tree) {
       const catalogue::SourceEntry& e = own_entry(tree);
       return "| term | " + first_word(e.text) + " | ours | `" + e.key + "` |";
     },
     nullptr, false},
    {"an ours row whose text was changed without it",
     [](const SourceTree& tree) {
       const catalogue::SourceEntry& e = own_entry(tree);
       return "| term | " + first_word(e.text) + " | ours | `" + e.key + "` |";
     },
     [](const SourceTree& tree) {
       const catalogue::SourceEntry& e = own_entry(tree);
       tree.replace(e.file, "u\"" + text::utf8(e.text) + "\"", "u\"Xyzzy qwerty\"");
     },
     true},
    {"an ours row naming a fixed text",
     [](const SourceTree&) { return "| file (menu) | fail | ours | `GetTrMnuFile` |"; }, nullptr,
     true},
    {"an ours word whose second part stands only in a text the host fixes",
     [](const SourceTree& tree) {
       const catalogue::SourceEntry& e = own_entry(tree);
       return "| term | " + first_word(e.text) + " / xyzzyhost | ours | `" + e.key + "` |";
     },
     [](const SourceTree& tree) {
       const catalogue::SourceEntry file = tree.source("GetTrMnuFile");
       tree.set_text(file.key, text::utf8(file.text) + " xyzzyhost");
     },
     true},
    {"a key no table declares",
     [](const SourceTree&) { return "| file (menu) | fail | host | `GetTrMnuFileX` |"; }, nullptr,
     true, Rule::GlossaryKey},
    {"a row of three cells",
     [](const SourceTree&) { return "| file (menu) | fail | `GetTrMnuFile` |"; }, nullptr, true,
     Rule::GlossaryRow},
};

TEST(Terminology, EachWrongRowIsAFindingAtItsLine) {
  for (const Plant& plant : kPlants) {
    SCOPED_TRACE(plant.what);
    const SourceTree tree("glossary");
    const std::string row = plant.row(tree);
    fs::create_directories(tree.root() / "docs");
    tree.write(glossary::kGlossaryFile, "# Terminology\n\n| English term | Estonian | Set by | "
                                        "Example key |\n|---|---|---|---|\n" +
                                            row + "\n");
    if (plant.edit)
      plant.edit(tree);
    const std::vector<catalogue::Finding> findings = glossary_findings(tree.root());
    if (!plant.found) {
      EXPECT_TRUE(findings.empty()) << row << lines_of(findings);
      continue;
    }
    ASSERT_FALSE(findings.empty()) << row << ": no finding";
    EXPECT_EQ(findings.front().file, glossary::kGlossaryFile) << lines_of(findings);
    EXPECT_EQ(findings.front().line, 5) << lines_of(findings);
    EXPECT_EQ(findings.front().rule, plant.rule) << lines_of(findings);
  }
}

// The build and check stop at a stale row as at any other finding.
TEST(Terminology, TheWholeCheckHoldsTheGlossary) {
  const SourceTree tree("glossary_verdict");
  const catalogue::SourceEntry& e = own_entry(tree);
  fs::create_directories(tree.root() / "docs");
  tree.write(glossary::kGlossaryFile,
             "| term | " + first_word(e.text) + " | ours | `" + e.key + "` |\n");
  tree.replace(e.file, "u\"" + text::utf8(e.text) + "\"", "u\"Xyzzy qwerty\"");
  const std::vector<catalogue::Finding> findings = verdict::check_tree(tree.root()).findings;
  EXPECT_TRUE(std::ranges::any_of(findings, [](const catalogue::Finding& f) {
    return f.rule == Rule::GlossaryWord && f.file == glossary::kGlossaryFile && f.line == 1;
  })) << lines_of(findings);
}

} // namespace
