// The sample output in the translator's guide, docs/translating.md, is what
// packtool prints: each case plants the slip the guide shows in a copy of the
// tree, runs the command the guide gives, and looks for every line printed
// among the guide's lines. When the tool's wording changes, the failure gives
// the line as printed now, ready to paste over the guide's sample.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "lib/text/notation.h"
#include "lib/text/utf.h"
#include "tests/support/files.h"
#include "tests/support/po_edit.h"
#include "tests/support/run.h"
#include "tests/support/source_tree.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kGuide = "docs/translating.md";

std::vector<std::string> guide_lines() {
  std::vector<std::string> lines;
  for (const std::string& line :
       support::lines_of(support::read_file(fs::path(ZEVIK_SOURCE_DIR) / kGuide)))
    lines.emplace_back(text::trimmed(line));
  return lines;
}

support::Outcome packtool(const SourceTree& tree, const std::vector<std::string>& args) {
  support::Options options;
  options.cwd = tree.root();
  return support::packtool(args, options);
}

// The tree's own export, with one msgstr changed, as Zevik11_ET.po in the tree.
void edited_po(const SourceTree& tree, const std::string& key, const std::string& msgstr) {
  const support::Outcome exported = packtool(tree, {"export", "-o", "Zevik11_ET.po", "."});
  ASSERT_EQ(exported.status, 0) << exported.err;
  tree.write("Zevik11_ET.po", with_msgstr(tree.read("Zevik11_ET.po"), key, msgstr));
}

// The entry of `key` in `po`, from its first note to its msgstr.
std::string entry_of(const std::string& po, const std::string& key) {
  const std::size_t context = po.find("msgctxt \"" + key + "\"\n");
  if (context == po.npos)
    return "";
  const std::size_t begin = po.rfind("\n\n", context) + 2;
  return po.substr(begin, po.find("\n\n", context) - begin) + '\n';
}

// `po` with `from` replaced by `to`, once.
std::string with(std::string po, const std::string& from, const std::string& to) {
  const std::size_t at = po.find(from);
  EXPECT_NE(at, po.npos) << from;
  return at == po.npos ? po : po.replace(at, from.size(), to);
}

// The guide's example of a text of the pack's own, written into the copy first:
// the samples show the guide's text, whatever the tables hold today.
void guide_text(const SourceTree& tree) { tree.set_text("GetTrMnuOpenAsLayer", "Ava pilt kihina"); }

struct Sample {
  const char* name;
  std::function<support::Outcome(const SourceTree&)> run;
  bool last_line_too; // the count line is shown in the guide too
};

const Sample kSamples[] = {
    {"check: a label of another kind given a field label's colon",
     [](const SourceTree& tree) {
       tree.set_text("GetTrLblScale", "Mõõtkava :");
       return packtool(tree, {"check", "."});
     },
     false},
    {"check: a line whose text the host fixes marked as the pack's own",
     [](const SourceTree& tree) {
       const catalogue::SourceEntry e = tree.source("GetTrMnuOrder");
       tree.replace(e.file, "HOST(GetTrMnuOrder,", "ENTRY(GetTrMnuOrder,");
       return packtool(tree, {"check", "."});
     },
     false},
    {"check: a credit with š and ž",
     [](const SourceTree& tree) {
       tree.set_text("GetTrTranslation", "Žanna Šmidt");
       return packtool(tree, {"check", "."});
     },
     true},
    {"check: a text of ours ending with a space",
     [](const SourceTree& tree) {
       tree.set_text("GetTrMnuOpenAsLayer", "Ava pilt kihina ");
       return packtool(tree, {"check", "."});
     },
     true},
    {"check: a double quote around no %s",
     [](const SourceTree& tree) {
       // whatever the text is today: the finding does not quote it
       const std::string text = text::utf8(tree.source("GetTrMnuNew").text);
       tree.replace("catalogue/menu_file_edit_selection.def", "u\"" + text + "\"",
                    "u\"Uus \\\"pilt\\\"\"");
       return packtool(tree, {"check", "."});
     },
     false},
    {"spell: a slip in a word",
     [](const SourceTree& tree) {
       tree.replace("catalogue/menu_file_edit_selection.def", "u\"Sulge kõik\"", "u\"Sulge kõjk\"");
       return packtool(tree, {"spell", "--words",
                              (fs::path(ZEVIK_SOURCE_DIR) / "lib/spell/words.txt").string(), "."});
     },
     false},
    {"import: a translation ending with a space",
     [](const SourceTree& tree) {
       guide_text(tree);
       edited_po(tree, "GetTrMnuOpenAsLayer", "Ava pilt kihina ");
       return packtool(tree, {"import", "Zevik11_ET.po", "."});
     },
     true},
    {"export: an entry's notes",
     [](const SourceTree& tree) {
       guide_text(tree);
       support::Outcome exported = packtool(tree, {"export", "."});
       exported.out = entry_of(exported.out, "GetTrMnuOpenAsLayer");
       return exported;
     },
     true},
    {"import --dry-run: a template, every entry left alone",
     [](const SourceTree& tree) {
       packtool(tree, {"export", "--template", "-o", "Zevik11_ET.pot", "."});
       return packtool(tree, {"import", "--dry-run", "Zevik11_ET.pot", "."});
     },
     true},
    {"import --dry-run: the msgid edited instead of the msgstr",
     [](const SourceTree& tree) {
       guide_text(tree);
       packtool(tree, {"export", "-o", "Zevik11_ET.po", "."});
       tree.write("Zevik11_ET.po", with(tree.read("Zevik11_ET.po"), "msgid \"Ava pilt kihina\"",
                                        "msgid \"Ava pilt uue kihina\""));
       return packtool(tree, {"import", "--dry-run", "Zevik11_ET.po", "."});
     },
     true},
    {"import --dry-run: an entry copied under another key",
     [](const SourceTree& tree) {
       packtool(tree, {"export", "-o", "Zevik11_ET.po", "."});
       const std::string po = tree.read("Zevik11_ET.po");
       std::string copy = entry_of(po, "GetTrMnuPlaster");
       copy = with(with(copy, "\"GetTrMnuPlaster\"", "\"GetTrMnuGrayscale\""), "msgstr \"Kips\"",
                   "msgstr \"Hallid toonid\"");
       const std::string original = entry_of(po, "GetTrMnuPlaster");
       tree.write("Zevik11_ET.po", with(po, original, original + '\n' + copy));
       return packtool(tree, {"import", "--dry-run", "Zevik11_ET.po", "."});
     },
     true},
    {"import --dry-run: the table changed since the export",
     [](const SourceTree& tree) {
       guide_text(tree);
       edited_po(tree, "GetTrMnuOpenAsLayer", "Ava pilt uue kihina");
       tree.set_text("GetTrMnuOpenAsLayer", "Ava pilt kihiks");
       return packtool(tree, {"import", "--dry-run", "Zevik11_ET.po", "."});
     },
     true},
    {"import --dry-run: one change",
     [](const SourceTree& tree) {
       guide_text(tree);
       edited_po(tree, "GetTrMnuOpenAsLayer", "Ava pilt uue kihina");
       return packtool(tree, {"import", "--dry-run", "Zevik11_ET.po", "."});
     },
     true},
};

TEST(GuideSamples, EveryLineTheGuideShowsIsWhatPacktoolPrints) {
  const std::vector<std::string> guide = guide_lines();
  ASSERT_FALSE(guide.empty()) << kGuide << " cannot be read";
  const std::set<std::string> shown(guide.begin(), guide.end());
  const bool has_dry_run =
      support::packtool({"import", "--help"}).out.find("--dry-run") != std::string::npos;
  for (const Sample& sample : kSamples) {
    SCOPED_TRACE(sample.name);
    if (std::string(sample.name).find("--dry-run") != std::string::npos && !has_dry_run) {
      // the guide describes the dry run before the tool has it
      std::cout << "not held yet: " << sample.name << " (packtool import has no --dry-run)\n";
      continue;
    }
    const SourceTree tree("guide_sample");
    const support::Outcome outcome = sample.run(tree);
    std::vector<std::string> printed = support::lines_of(outcome.out + outcome.err);
    ASSERT_FALSE(printed.empty()) << "packtool printed nothing";
    if (!sample.last_line_too)
      printed.pop_back();
    for (const std::string& line : printed) {
      if (shown.contains(line))
        continue;
      std::string near;
      const std::string start = line.substr(0, line.find_first_of(": "));
      for (const std::string& g : guide)
        if (g.starts_with(start))
          near += "\n  " + g;
      ADD_FAILURE() << kGuide << " lacks the line packtool prints:\n  " << line
                    << "\nits lines that start alike:" << (near.empty() ? "\n  (none)" : near);
    }
  }
}

} // namespace
