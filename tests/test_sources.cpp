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

// Compares the two readings entry by entry and field by field. The index is shared, so the order
// in which the tables are read has to match the compiled order as well.
TEST(Sources, SourcesParseToTheCompiledCatalogue) {
  const catalogue::Sources sources = catalogue::read_sources(ZEVIK_SOURCE_DIR);
  // The message is evaluated only when the expectation fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(sources.problems.empty()) << sources.problems.front().problem;
  const auto compiled = catalogue::compiled();
  // Fatal, because the loop runs to the compiled size and indexes the parsed entries with the same
  // i.
  ASSERT_EQ(sources.entries.size(), compiled.size());
  for (std::size_t i = 0; i < compiled.size(); ++i) {
    const catalogue::SourceEntry& parsed = sources.entries[i];
    const catalogue::Entry& e = compiled[i];
    EXPECT_EQ(parsed.key, e.key);
    EXPECT_EQ(parsed.text, e.text) << e.key;
    EXPECT_EQ(parsed.file, e.file) << e.key;
    EXPECT_EQ(parsed.line, e.line) << e.key;
    EXPECT_EQ(parsed.host, e.host) << e.key;
    EXPECT_EQ(parsed.kind, e.kind) << e.key;
    EXPECT_EQ(parsed.sense, e.sense) << e.key;
    EXPECT_EQ(parsed.place, e.place) << e.key;
    EXPECT_EQ(parsed.caption, e.caption) << e.key;
  }
}

// A line's context read field by field: the mark, the kind, the sense with
// its escapes, the caption, and the place of the PLACE line above.
TEST(Sources, ALineCarriesItsContext) {
  const catalogue::Sources read = catalogue::parse_table(
      "", "catalogue/t.def",
      "PLACE(\"File menu\")\n"
      "HOST(GetTrMnuTwain, u\"Import\", SubmenuCaption, \"Import from a \\\"TWAIN\\\" source\")\n"
      "PLACE(\"Edit \\\\ menu\")\n"
      "ENTRY( GetTrMnuTwainSrc , u\"Allikas\" , Item , \"Select source\" , GetTrMnuTwain ) // x\n");
  ASSERT_TRUE(read.problems.empty()) << catalogue::finding_line(read.problems.front());
  ASSERT_EQ(read.entries.size(), 2u);
  const catalogue::SourceEntry &caption = read.entries[0], &item = read.entries[1];
  EXPECT_TRUE(caption.host);
  EXPECT_EQ(caption.kind, catalogue::Kind::SubmenuCaption);
  EXPECT_EQ(caption.sense, "Import from a \"TWAIN\" source");
  // Each entry takes the place from the nearest PLACE line above it: the second PLACE replaces the
  // first for the item and leaves this entry's place alone.
  EXPECT_EQ(caption.place, "File menu");
  EXPECT_EQ(caption.caption, "");
  EXPECT_FALSE(item.host);
  EXPECT_EQ(item.kind, catalogue::Kind::Item);
  EXPECT_EQ(item.place, "Edit \\ menu");
  EXPECT_EQ(item.caption, "GetTrMnuTwain");
  // kind_name gives the words a reader sees, not the identifier that a table line uses.
  EXPECT_EQ(catalogue::kind_name(catalogue::Kind::FieldLabel), "field label");
}

// Each line that gives its context wrongly is one finding at it, saying what to write.
TEST(Sources, ALineWithoutItsContextIsOneFindingSayingWhatToWrite) {
  // The form that three of the expected findings quote, kept in one place so that they cannot
  // drift apart.
  const std::string form = "HOST or ENTRY(Key, u\"text\", Kind, \"English sense\"[, Caption])";
  // Each line goes wrong in one place, and the finding is compared to the letter. Two of the
  // findings list every kind, so a new kind has to be added to both. HOSTS begins like HOST and is
  // therefore told that the parenthesis is missing, while TEXT matches no macro and is told all
  // the forms a line may take.
  const struct {
    const char* line;
    std::string finding;
  } cases[] = {
      {"ENTRY(GetTrMnuNew, u\"Uus\")",
       "GetTrMnuNew: the line gives no kind and no English sense: write " + form},
      {"ENTRY(GetTrMnuNew, u\"Uus\", Itme, \"New\")",
       "GetTrMnuNew: no kind is called Itme: the kinds are MenuCaption, SubmenuCaption, Item, "
       "FieldLabel, PseudoItem, Choice, Button, StatusText, ToolHint, Message, FormatString, "
       "Identity"},
      {"ENTRY(GetTrMnuNew, u\"Uus\", , \"New\")",
       "GetTrMnuNew: the text is not followed by , Kind: the kinds are MenuCaption, "
       "SubmenuCaption, Item, FieldLabel, PseudoItem, Choice, Button, StatusText, ToolHint, "
       "Message, FormatString, Identity"},
      {"ENTRY(GetTrMnuNew, u\"Uus\", Item)",
       "GetTrMnuNew: the kind is not followed by , \"English sense\""},
      {"ENTRY(GetTrMnuNew, u\"Uus\", Item, \"New)",
       "GetTrMnuNew: the English sense has no closing double quote"},
      {"ENTRY(GetTrMnuNew, u\"Uus\", Item, \"a \\q\")",
       "GetTrMnuNew: the English sense holds a backslash that escapes no double quote, question "
       "mark or backslash: write \\\", \\? or \\\\"},
      {"ENTRY(GetTrMnuNew, u\"Uus\", Item, \"New\", )",
       "GetTrMnuNew: the English sense is followed by no caption's key: an item of a sub-menu "
       "names the key of its caption"},
      {"ENTRY(GetTrMnuNew, u\"Uus\", Item, \"New\" x)",
       "GetTrMnuNew: the English sense is not followed by a closing parenthesis (or , and the key "
       "of a sub-menu's caption)"},
      {"HOST(GetTrMnuNew u\"Uus\", Item, \"New\")",
       "GetTrMnuNew: the key is not followed by , u\"text\""},
      {"HOSTS(GetTrMnuNew, u\"Uus\", Item, \"New\")",
       "no parenthesis after the macro: write " + form},
      {"TEXT(GetTrMnuNew, u\"Uus\", Item, \"New\")",
       "the line is neither " + form + ", PLACE(\"where\") nor a comment"},
      {"PLACE(File menu)", "PLACE is not followed by (\"where\")"},
      {"PLACE(\"File menu\"", "the PLACE is not followed by a closing parenthesis"},
  };
  for (const auto& c : cases) {
    const catalogue::Sources read =
        catalogue::parse_table("", "catalogue/t.def", std::string(c.line) + "\n");
    // A faulty line gives no half-read entry. The comparison below covers the whole list of
    // findings, so a second finding for the same slip would fail too.
    EXPECT_TRUE(read.entries.empty()) << c.line;
    EXPECT_EQ(support::finding_lines(read.problems), "catalogue/t.def:1: " + c.finding + "\n")
        << c.line;
  }
}

// The last field names the sub-menu caption that an item completes: a key of
// another kind, or none, is a finding at the item.
TEST(Sources, AnItemNamesASubmenuCaptionAsItsCaption) {
  const Entry& item = entry_of("GetTrMnuNew");
  // Both pairs deduce to two const char pointers although the literals differ in length, which the
  // braced list needs: its elements must have one type.
  for (const auto& [caption, says] :
       {std::pair{"GetTrMnuFile", "GetTrMnuFile is no sub-menu caption"},
        std::pair{"GetTrMnuNoSuchKey", "GetTrMnuNoSuchKey is no key of the catalogue"}}) {
    // Each case edits a copy of its own, so the second does not find the first one's caption in
    // the line.
    const SourceTree tree("sources_caption");
    const std::string line = line_in_table(item);
    // The line is cut at its last closing parenthesis and the caption is added as a further field:
    // a line ending in "New") then ends in "New", GetTrMnuFile).
    tree.replace(std::string(item.file), line,
                 line.substr(0, line.rfind(')')) + ", " + caption + ")\n");
    EXPECT_EQ(tree.problems(),
              position_of(item) + ": GetTrMnuNew: " + says +
                  ": the last field names the sub-menu caption that this item completes\n");
  }
}

// A chain of tables that is no circle is read as deep as the compiler reads
// A table named in UTF-8 is read as any other, and an include written with
// backslashes, which the build would not find, is a finding at its line.
TEST(Sources, IncludesAreReadAsTheBuildReadsThem) {
  // Two edits of tables.def, each starting from the text read here, so the table added by the
  // first is no longer included in the second.
  const SourceTree tree("includes");
  const std::string tables = tree.read("catalogue/tables.def");
  tree.write("catalogue/õun.def", "ENTRY(GetTrMnuBrandNew, u\"Uus \", Item, \"new\")\n");
  // Included after everything else, so its one entry has to be the last one read.
  tree.write("catalogue/tables.def", tables + "#include \"catalogue/õun.def\"\n");
  const catalogue::Sources read = catalogue::read_sources(tree.root());
  ASSERT_FALSE(read.entries.empty());
  EXPECT_EQ(read.entries.back().key, "GetTrMnuBrandNew");
  EXPECT_EQ(read.entries.back().file, "catalogue/õun.def");
  // Only the reading of the table is asked about. Other findings on the added entry, whose text
  // ends in a space, do not matter here.
  EXPECT_EQ(tree.problems().find("cannot read the table"), std::string::npos) << tree.problems();

  const std::size_t include = tables.find("#include \"catalogue/");
  ASSERT_NE(include, std::string::npos);
  std::string with = tables;
  // The first slash after the start of the #include is the one between folder and file. One
  // character replaces one, so no line moves.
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
  // The depths stand on either side of the limit of 199 that the finding names, and 200 is the
  // first depth past it: tables.def includes chain1, each link includes the next, and the last one
  // includes nothing.
  for (const int depth : {10, 200}) {
    const SourceTree tree("gate_chain");
    tree.write("catalogue/tables.def",
               tree.read("catalogue/tables.def") + "#include \"catalogue/chain1.def\"\n");
    // The links name one another without a folder, while tables.def names the first with one, so
    // both ways of writing an include are used.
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
    // Only the start of the finding is compared; the include it advises, which follows, is left
    // open.
    EXPECT_NE(first.find(": the tables are nested more than 199 deep, more than the compiler "
                         "reads: include "),
              first.npos)
        << first;
    EXPECT_EQ(tree.problems().find("circle"), std::string::npos) << tree.problems();
  }
}

// The files are written in the order given, and the last one must hold the #include that closes
// the circle, since the finding is expected there. In the second case tables.def leads into the
// circle without being part of it, so the finding does not name it.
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
    // The circle costs no entry and reads none twice: the count is that of the catalogue without
    // the added lines.
    EXPECT_EQ(sources.entries.size(), catalogue::compiled().size()) << c.what;
    ASSERT_EQ(sources.problems.size(), 1u) << c.what << ": " << tree.problems();
    const std::string file = c.files.back().first;
    // The closing #include was appended at the end of its file, so its line number is the file's
    // number of lines.
    EXPECT_EQ(catalogue::finding_line(sources.problems.front()),
              file + ":" + std::to_string(lines_of(tree.read(file)).size()) + c.finding)
        << c.what;
  }
}

TEST(Sources, AnUnescapedQuoteSaysToWriteItEscaped) {
  const SourceTree tree("findings_quote");
  const Entry& e = entry_of("GetTrMnuFile");
  // In the table the text now reads u"Fail "uus" ", so it ends after "Fail " and uus stands where
  // a comma should. The expected output is this one finding, without any that follow from the rest
  // of the line.
  tree.replace(std::string(e.file), "HOST(GetTrMnuFile, u\"Fail\"",
               "HOST(GetTrMnuFile, u\"Fail \"uus\" \"");
  EXPECT_EQ(tree.problems(), position_of(e) +
                                 ": GetTrMnuFile: a double quote inside the text ends it early: "
                                 "write a double quote in a text as \\\"\n");
}

// UTF-8 to Windows-1252 for the letters the catalogue uses, all below U+0100.
std::string as_windows_1252(const std::string& utf8) {
  // Letters from U+00A0 to U+00FF have the same number in Windows-1252 as in Unicode, so the two
  // bytes only need joining. For ä, C3 A4, the low two bits of C3 give C0 and the low six of A4
  // give 24, together E4. The input has to be well-formed, because the byte after C2 or C3 is
  // taken without a look at it.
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
  // Without such a letter the conversion would change nothing, and the table would still be good
  // UTF-8 with no finding to make.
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
  // Lines are counted from 1, so 0 stands for not found yet.
  int first_with_letters = 0;
  for (std::size_t i = 0; i < compiled.size(); ++i) {
    EXPECT_EQ(text::utf8(sources.entries[i].text), text::utf8(compiled[i].text))
        << position_of(compiled[i]) << " " << compiled[i].key;
    // C2 and C3 are the lead bytes that as_windows_1252 rewrites, so this is the first entry of
    // the table whose text changed on disk. The single finding has to point at its line.
    if (!first_with_letters && compiled[i].file == table &&
        text::utf8(compiled[i].text).find_first_of("\xC2\xC3") != std::string::npos)
      first_with_letters = compiled[i].line;
  }
  EXPECT_EQ(f.line, first_with_letters);
}

} // namespace
