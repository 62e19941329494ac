// lib/catalogue's reader of the tables: the sources read as the compiler built
// them, each line that declares no entry a finding at its line, and a table
// that is not UTF-8 one finding that still reads every entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lib/catalogue/sources.h"
#include "lib/text/utf.h"
#include "tests/support/files.h"
#include "tests/support/source_tree.h"

namespace {

using catalogue::Entry;
using support::lines_of;

TEST(Sources, SourcesParseToTheCompiledCatalogue) {
  const catalogue::Sources sources = catalogue::read_sources(ZEVIK_SOURCE_DIR);
  EXPECT_TRUE(sources.problems.empty()) << sources.problems.front().problem;
  const auto compiled = catalogue::compiled();
  ASSERT_EQ(sources.entries.size(), compiled.size());
  for (std::size_t i = 0; i < compiled.size(); ++i) {
    const catalogue::SourceEntry& parsed = sources.entries[i];
    const catalogue::Entry& e = compiled[i];
    EXPECT_EQ(parsed.key, e.key);
    EXPECT_EQ(parsed.text, e.text) << e.key;
    EXPECT_EQ(parsed.file, e.file) << e.key;
    EXPECT_EQ(parsed.line, e.line) << e.key;
  }
}

// A chain of tables that is no circle is read as deep as the compiler reads
// A table named in UTF-8 is read as any other, and an include written with
// backslashes, which the build would not find, is a finding at its line.
TEST(Sources, IncludesAreReadAsTheBuildReadsThem) {
  const SourceTree tree("includes");
  const std::string tables = tree.read("catalogue/tables.def");
  tree.write("catalogue/õun.def", "ENTRY(GetTrMnuBrandNew, u\"Uus \")\n");
  tree.write("catalogue/tables.def", tables + "#include \"catalogue/õun.def\"\n");
  const catalogue::Sources read = catalogue::read_sources(tree.root());
  ASSERT_FALSE(read.entries.empty());
  EXPECT_EQ(read.entries.back().key, "GetTrMnuBrandNew");
  EXPECT_EQ(read.entries.back().file, "catalogue/õun.def");
  EXPECT_EQ(tree.problems().find("cannot read the table"), std::string::npos) << tree.problems();

  const std::size_t include = tables.find("#include \"catalogue/");
  ASSERT_NE(include, std::string::npos);
  std::string with = tables;
  with.replace(tables.find('/', include), 1, "\\");
  tree.write("catalogue/tables.def", with);
  const std::string line =
      std::to_string(1 + std::count(tables.begin(), tables.begin() + include, '\n'));
  EXPECT_NE(tree.problems().find("catalogue/tables.def:" + line +
                                 ": the #include names its folders with \\: "
                                 "write / between folders, as the build reads it\n"),
            std::string::npos)
      << tree.problems();
}

// it, and one deeper is said to be too deep, not a circle.
TEST(Sources, ADeepChainOfTablesIsNoCircle) {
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

TEST(Sources, ACircleOfTablesIsOneFindingNamingIt) {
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

TEST(Sources, AnUnescapedQuoteSaysToWriteItEscaped) {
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
    if (c == 0xC2 || c == 0xC3)
      out += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
    else
      out += utf8[i];
  }
  return out;
}

TEST(Sources, ATableSavedAsWindows1252IsOneFindingAndReadsTheSame) {
  const std::string table = "catalogue/menu_filter.def";
  const SourceTree tree("findings_1252");
  const std::string original = tree.read(table);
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
  ASSERT_EQ(sources.entries.size(), compiled.size());
  int first_with_letters = 0;
  for (std::size_t i = 0; i < compiled.size(); ++i) {
    EXPECT_EQ(text::utf8(sources.entries[i].text), text::utf8(compiled[i].text))
        << position_of(compiled[i]) << " " << compiled[i].key;
    if (!first_with_letters && compiled[i].file == table &&
        text::utf8(compiled[i].text).find_first_of("\xC2\xC3") != std::string::npos)
      first_with_letters = compiled[i].line;
  }
  EXPECT_EQ(f.line, first_with_letters);
}

} // namespace
