// The project's one UTF-8 rule and the tables' notation: what the writer
// writes compiles and reads back unit for unit, and a byte sequence that is
// no UTF-8 is refused by each reader of outside files.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lib/catalogue/sources.h"
#include "lib/spell/spell.h"
#include "lib/text/notation.h"
#include "lib/text/utf.h"
#include "tests/support/files.h"
#include "tests/support/report.h"
#include "tests/support/run.h"
#include "tests/support/source_tree.h"

namespace {

namespace fs = std::filesystem;

std::string hex(std::u16string_view units) {
  std::string out;
  for (char16_t c : units) {
    char h[8];
    std::snprintf(h, sizeof h, "%04X ", static_cast<unsigned>(c));
    out += h;
  }
  return out;
}

// Every code unit from 1 to 0xFFFF alone (lone surrogate halves, controls and
// quotes among them) and a surrogate pair, written by the writer into one
// table line each and read back by the table reader.
TEST(Notation, WhatTheWriterWritesTheTableReaderReadsBack) {
  std::vector<std::u16string> texts;
  for (char32_t c = 1; c <= 0xFFFF; ++c)
    texts.push_back(std::u16string(1, static_cast<char16_t>(c)));
  texts.push_back(u"\U0001F600");              // a pair, written as its character
  texts.push_back(u"a\"b\\c\r\n\td?\?=e?\?/"); // escapes side by side
  std::string table;
  for (const std::u16string& t : texts)
    table += "ENTRY(GetTrMnuFile, u\"" + text::notation(t, true) + "\", Item, \"File\")\n";
  const catalogue::Sources read = catalogue::parse_table("/nonexistent", "catalogue/t.def", table);
  ASSERT_TRUE(read.problems.empty()) << catalogue::finding_line(read.problems.front());
  ASSERT_EQ(read.entries.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i)
    EXPECT_EQ(read.entries[i].text, texts[i]) << "written " << text::notation(texts[i], true)
                                              << ", read back " << hex(read.entries[i].text);
}

// Texts that the compiler would misread if written as they are: through the
// writer, each compiles under the project's warnings as errors to itself, and
// reads back as itself; the notation holds none of them raw.
TEST(Notation, WhatTheWriterWritesCompilesAndReadsBackAsTheText) {
  const std::u16string_view texts[] = {
      // written here with \? themselves, as this source too is compiled with the warning
      u"Kas salvestada?\?/",
      u"?\?=?\?(?\?)?\?<?\?>?\?!?\?'?\?-",
      u"?\?\?/",
      u"? ?/",
      u"a?",
      u"?",
      u"\u202eOK\u202c",
      u"\u202dunpaired",
      u"\u2066x\u2069",
      u"\u200f",
      u"\u061c",
      u"x\u2028y",
      u"\ufeffA",
      u"\u200b",
      u"Tab\there",
      u"Rida\rteine",
      u"Line\nfeed",
      u"\"%s\"",
      u"back\\slash",
      u"\u0001\u007f\u0085",
      u"\u00a0 ž ð °",
  };
  const fs::path dir = support::scratch() / "notation";
  fs::create_directories(dir);
  std::string program = "#include <cstdio>\n"
                        "static const char16_t* const kTexts[] = {\n";
  std::string table;
  for (std::u16string_view t : texts) {
    const std::string written = text::notation(t, true);
    for (char c : written) {
      EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F) << report::quoted(t);
      EXPECT_EQ(written.find("??"), written.npos) << written;
    }
    EXPECT_EQ(written.find("\xE2\x80\xAE"), written.npos) << written; // no raw U+202E
    program += "    u\"" + written + "\",\n";
    table += "ENTRY(GetTrMnuFile, u\"" + written + "\", Item, \"File\")\n";
  }
  program += "};\n"
             "int main() {\n"
             "  for (const char16_t* t : kTexts) {\n"
             "    for (; *t; ++t)\n"
             "      std::printf(\"%04X \", static_cast<unsigned>(*t));\n"
             "    std::printf(\"\\n\");\n"
             "  }\n"
             "}\n";
  std::ofstream(dir / "texts.cpp") << program;
  const support::Outcome built =
      support::run({ZEVIK_CXX, "-std=c++20", "-Wall", "-Wextra", "-Wpedantic", "-Werror", "-o",
                    (dir / "texts").string(), (dir / "texts.cpp").string()});
  ASSERT_EQ(built.status, 0) << built.err << "\n" << program;
  const support::Outcome ran = support::run({(dir / "texts").string()});
  const std::vector<std::string> yielded = support::lines_of(ran.out);
  ASSERT_EQ(yielded.size(), std::size(texts)) << ran.out;

  const catalogue::Sources read = catalogue::parse_table("", "catalogue/x.def", table);
  EXPECT_TRUE(read.problems.empty()) << read.problems.front().problem;
  ASSERT_EQ(read.entries.size(), std::size(texts));
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    std::string units;
    for (char16_t c : texts[i]) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%04X ", static_cast<unsigned>(c));
      units += hex;
    }
    EXPECT_EQ(yielded[i], units) << report::quoted(texts[i]) << " as the compiler read it";
    EXPECT_TEXT_EQ(read.entries[i].text, texts[i]);
  }
}

// Byte sequences that are no UTF-8, and well-formed ones at the edges.
const struct {
  const char* bytes;
  const char* what;
  bool valid;
} kSequences[] = {
    {"\xC0\xAF", "an overlong '/' in two bytes", false},
    {"\xE0\x80\xAF", "an overlong '/' in three bytes", false},
    {"\xF0\x80\x80\xAF", "an overlong '/' in four bytes", false},
    {"\xED\xA0\x80", "a lone surrogate half, U+D800", false},
    {"\xED\xBF\xBF", "a lone surrogate half, U+DFFF", false},
    {"\xF4\x90\x80\x80", "past U+10FFFF", false},
    {"\xE2\x82", "a sequence cut short", false},
    {"\x80", "a continuation byte alone", false},
    {"\xC2\x80", "U+0080", true},
    {"\xEF\xBF\xBF", "U+FFFF", true},
    {"\xF4\x8F\xBF\xBF", "U+10FFFF", true},
};

TEST(Utf8, TheDecoderTakesWhatIsWellFormedOnly) {
  for (const auto& s : kSequences)
    EXPECT_EQ(text::utf16(std::string("a") + s.bytes + "b").has_value(), s.valid) << s.what;
}

TEST(Utf8, EveryReaderOfOutsideFilesRefusesTheSameSequences) {
  SourceTree tree("utf8_readers");
  spell::Dictionary dictionary(spell::kDefaultDictionary);
  const fs::path folder = support::scratch() / "utf8";
  fs::create_directories(folder);
  for (const auto& s : kSequences) {
    if (s.valid)
      continue;
    const std::string word = std::string("Fa") + s.bytes + "il";
    // a table: read on as Windows-1252, with the one finding that says so
    const catalogue::Sources table =
        catalogue::parse_table("/nonexistent", "catalogue/t.def",
                               "ENTRY(GetTrMnuFile, u\"" + word + "\", Item, \"File\")\n");
    ASSERT_EQ(table.problems.size(), 1u) << s.what;
    EXPECT_NE(table.problems[0].problem.find("not saved as UTF-8"), std::string::npos)
        << s.what << ": " << table.problems[0].problem;
    // the spell check's word list
    std::ofstream(folder / "words.txt", std::ios::binary) << word << '\n';
    try {
      dictionary.add_words(folder / "words.txt");
      ADD_FAILURE() << s.what << ": the word list took it";
    } catch (const spell::BadInput& e) {
      EXPECT_NE(std::string(e.what()).find("not valid UTF-8"), std::string::npos) << e.what();
    }
    // a PO file's translation
    std::ofstream(folder / "x.po", std::ios::binary)
        << "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
           "msgctxt \"GetTrMnuFile\"\nmsgid \"Fail\"\nmsgstr \""
        << word << "\"\n";
    const std::string before = tree.read("catalogue/menu_file_edit_selection.def");
    const support::Outcome po =
        support::packtool({"import", (folder / "x.po").string(), tree.root().string()});
    EXPECT_EQ(po.status, 2) << s.what << ": " << po.out << po.err;
    EXPECT_TRUE(po.err.starts_with("packtool: " + (folder / "x.po").string() + ":7: ") &&
                support::lines_of(po.err).size() == 1)
        << s.what << ": " << po.err;
    EXPECT_EQ(tree.read("catalogue/menu_file_edit_selection.def"), before) << s.what;
  }
}

} // namespace
