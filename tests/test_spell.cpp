// The spell check: which words of a text it spells, what the Estonian
// dictionary and a word list let pass, and packtool spell on a fixture copy of
// a table and without a dictionary.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "lib/catalogue/entry.h"
#include "lib/catalogue/sources.h"
#include "lib/spell/spell.h"
#include "lib/text/utf.h"
#include "tests/support/run.h"
#include "tests/support/source_tree.h"

namespace {

namespace fs = std::filesystem;

std::string utf8(std::u16string_view text) { return text::utf8(text); }

using support::fresh_folder;
using support::Outcome;

Outcome packtool_spell(const std::vector<std::string>& args) {
  std::vector<std::string> command = {"spell"};
  command.insert(command.end(), args.begin(), args.end());
  return support::packtool(command);
}

TEST(Spell, WordsOfATextLeaveOutDirectivesDigitsAndSingleLetters) {
  const struct {
    std::u16string text;
    std::vector<std::u16string> words;
  } cases[] = {
      {u"Läbipaistmatus : %d%%", {u"Läbipaistmatus"}},
      {u"%dx%d pikslit", {u"pikslit"}}, // %dx is no word "dx"
      {u"%.2f dpi, %s%f", {u"dpi"}},
      {u"Import TWAIN-allikast", {u"Import", u"TWAIN-allikast"}},
      {u"24-bitine -- x- -y", {u"bitine"}},
      {u"Tarnavo'i kohta", {u"Tarnavo", u"kohta"}},
      {u"Filter (nt *.jpg;*.bmp)", {u"Filter", u"nt", u"jpg", u"bmp"}},
      {u"Kas jätkata ?\rŽanr: retušš", {u"Kas", u"jätkata", u"Žanr", u"retušš"}},
      {u"RGB ==> BGR16", {u"RGB", u"BGR"}},
      {u"", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(spell::words_of(c.text), c.words) << utf8(c.text);
}

// Hunspell lets a capitalised or all-capital form of a dictionary word pass;
// the words go to it in the dictionary's 8-bit encoding and come back in UTF-8.
TEST(Spell, DictionaryTakesCapitalsEstonianLettersAndCompounds) {
  spell::Dictionary dictionary(spell::kDefaultDictionary);
  const struct {
    std::u16string word;
    bool known;
  } cases[] = {
      {u"fail", true},
      {u"Fail", true},
      {u"FAIL", true},
      {u"fAil", false},
      {u"režiim", true},
      {u"Retušš", true},
      {u"ÕUNAD", true},
      {u"Resiim", false},
      {u"Hõõrdepulk", true},
      {u"kõjk", false},
      {u"TWAIN-allikast", false},
      {u"värvi-allikast", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(dictionary.knows(c.word), c.known) << utf8(c.word);
  const auto suggested = dictionary.suggestions(u"Resiim");
  EXPECT_NE(std::find(suggested.begin(), suggested.end(), "Režiim"), suggested.end())
      << ::testing::PrintToString(suggested);
}

TEST(Spell, WordListAddsEachWordInItsCase) {
  const fs::path list = fresh_folder("list") / "words.txt";
  std::ofstream(list) << "\xEF\xBB\xBF# saved by a Windows editor\r\n"
                         "pusle # the dictionary is from 2003\r\n"
                         "\r\n"
                         "  TWAIN\t\r\n";
  spell::Dictionary dictionary(spell::kDefaultDictionary);
  EXPECT_FALSE(dictionary.knows(u"pusle"));
  dictionary.add_words(list);
  for (std::u16string_view word : {u"pusle", u"Pusle", u"PUSLE", u"TWAIN", u"TWAIN-allikast"})
    EXPECT_TRUE(dictionary.knows(word)) << utf8(word);
  EXPECT_FALSE(dictionary.knows(u"twain")); // listed in capitals, so only so
}

TEST(Spell, WordListRefusesALineThatIsNoWordWithItsLine) {
  const fs::path folder = fresh_folder("bad_lists");
  const struct {
    std::string line, says;
  } cases[] = {
      {"two words", "\"two words\" is not one word of letters"},
      {"pikslit2", "\"pikslit2\" is not one word of letters"},
      {"e-post", "\"e-post\" is not one word of letters"},
      {"\xC5\x9F"
       "ans",
       "lacks"},                        // ş: not in the ISO 8859-15 dictionary
      {"pusle\xC3", "not valid UTF-8"}, // cut in the middle of a character
  };
  spell::Dictionary dictionary(spell::kDefaultDictionary);
  for (const auto& c : cases) {
    const fs::path list = folder / "words.txt";
    std::ofstream(list) << "# first line\n" << c.line << '\n';
    try {
      dictionary.add_words(list);
      ADD_FAILURE() << c.line << ": taken";
    } catch (const spell::BadInput& e) {
      EXPECT_NE(std::string(e.what()).find("words.txt:2: "), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(dictionary.add_words(folder / "none.txt"), spell::BadInput);
}

// A copy of the catalogue with one word added to the text of
// GetTrMnuCloseAll, checked with the real word list: one unknown word more
// than the catalogue has, so a new word in the catalogue fails
// spell.catalogue alone, not this test too.
TEST(Spell, PlantedTypoIsFoundWithItsKeyAndLine) {
  const SourceTree tree("spell_planted");
  const Outcome before = packtool_spell({tree.root().string()});
  const catalogue::Entry& planted = entry_of("GetTrMnuCloseAll");
  const std::string row = "HOST(GetTrMnuCloseAll, u\"" + utf8(planted.text);
  tree.replace(std::string(planted.file), row + '"', row + " kõjk\"");

  const Outcome run = packtool_spell({tree.root().string()});
  EXPECT_EQ(run.status, 1) << run.err;
  std::vector<std::string> added;
  const std::vector<std::string> had = support::lines_of(before.out);
  for (const std::string& line : support::lines_of(run.out))
    if (std::find(had.begin(), had.end(), line) == had.end() && line.find(": ") != line.npos &&
        line.find(" entries, ") == line.npos)
      added.push_back(line);
  ASSERT_EQ(added.size(), 1u) << run.out;
  EXPECT_TRUE(added.front().starts_with(position_of(planted) +
                                        ": GetTrMnuCloseAll: unknown word \"kõjk\" (suggestions: "))
      << added.front();
  // the count line counts one more
  const auto unknown = [](const std::string& out) {
    const std::string count = support::lines_of(out).back();
    const std::size_t words = count.rfind(" words, ");
    return count.find("no unknown words") != count.npos
               ? 0
               : std::stoi(count.substr(words + std::string(" words, ").size()));
  };
  EXPECT_EQ(unknown(run.out), unknown(before.out) + 1) << run.out;
}

// A file of garbage is not an hour of suggestions: past the first fifty
// unknown words, each is named without them.
TEST(Spell, SuggestionsAreLookedUpForTheFirstUnknownWordsAlone) {
  spell::Dictionary dictionary(spell::kDefaultDictionary);
  std::vector<std::u16string> texts;
  for (int i = 0; i < 60; ++i)
    // short, as Hunspell's time for a word's suggestions grows with its length
    texts.push_back(u"Qz" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) +
                    std::u16string(1, static_cast<char16_t>(u'a' + i / 26)));
  std::vector<catalogue::Entry> entries;
  for (const std::u16string& t : texts)
    entries.push_back({"GetTrMnuFile", t, "catalogue/x.def", 1});
  const spell::Report report = spell::check(entries, dictionary);
  ASSERT_EQ(report.findings.size(), texts.size());
  const std::string not_looked_up = "suggestions not looked up past";
  EXPECT_EQ(report.findings[spell::kMaxLookedUp - 1].problem.find(not_looked_up), std::string::npos)
      << report.findings[spell::kMaxLookedUp - 1].problem;
  EXPECT_NE(report.findings[spell::kMaxLookedUp].problem.find(not_looked_up), std::string::npos)
      << report.findings[spell::kMaxLookedUp].problem;
  EXPECT_NE(
      report.findings.back().problem.find("(suggestions not looked up past 50 unknown words)"),
      std::string::npos)
      << report.findings.back().problem;
}

TEST(Spell, MissingDictionaryIsExit2WithOneLineNamingThePackage) {
  const Outcome run = packtool_spell({ZEVIK_SOURCE_DIR, "--dictionary", "/nonexistent/et_EE"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("/nonexistent/et_EE"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("apt-get install myspell-et"), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

} // namespace
