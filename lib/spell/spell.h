// The spelling of every text of the catalogue, checked with Hunspell and a
// dictionary, plus a word list of the pack's own for the words the dictionary
// lacks (names, abbreviations, compounds it does not know).
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "lib/catalogue/finding.h"
#include "lib/catalogue/sources.h"

class Hunspell;

namespace spell {

// Input the checker cannot work on (a missing dictionary, a word list it
// cannot read), in one line for the translator.
struct BadInput : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Where Debian's myspell-et puts the Estonian dictionary.
inline constexpr const char* kDefaultDictionary = "/usr/share/hunspell/et_EE";
// The pack's word list, relative to the repository.
inline constexpr const char* kWordList = "lib/spell/words.txt";

// The words of a text that are spelt: runs of letters, a hyphenated compound
// kept whole ("TWAIN-allikast"); placeholders, digits and one-letter words
// are left out.
std::vector<std::u16string> words_of(std::u16string_view text);

class Dictionary {
public:
  // `stem` is the path of the .aff and .dic files without their extension.
  // Throws BadInput when they are missing, naming the package to install.
  explicit Dictionary(const std::filesystem::path& stem);
  ~Dictionary();
  Dictionary(const Dictionary&) = delete;
  Dictionary& operator=(const Dictionary&) = delete;

  // Adds the word list `file` of `repository` (or a path of its own, with an
  // empty `repository`): one word a line, '#' starts a comment. A line that
  // is no single word is a finding at its line, in `problems`, and so is a
  // list that cannot be read, which makes it false.
  bool add_words(const std::filesystem::path& repository, const std::string& file,
                 std::vector<catalogue::Finding>& problems);
  // The same, but throws BadInput with the first problem.
  void add_words(const std::filesystem::path& list);

  // A hyphenated compound is known when the dictionary knows it whole or
  // knows each of its parts.
  bool knows(std::u16string_view word);
  // At most `limit` suggestions, in UTF-8.
  std::vector<std::string> suggestions(std::u16string_view word, std::size_t limit = 5);

private:
  class Converter;
  std::unique_ptr<Hunspell> hunspell_;
  std::unique_ptr<Converter> to_dictionary_, from_dictionary_;
  bool knows_whole(std::u16string_view word);
};

// Hunspell takes tens of milliseconds to suggest for one word: a check looks
// up the suggestions of this many unknown words, and names the rest alone.
inline constexpr std::size_t kMaxLookedUp = 50;

struct Report {
  // "unknown word "WORD" (suggestions: ...): ...", in source order
  std::vector<catalogue::Finding> findings;
  std::size_t words = 0; // all words checked
};

// Each unknown word of each entry, once per entry; of an unknown compound,
// the unknown parts.
Report check(std::span<const catalogue::SourceEntry> entries, Dictionary& dictionary);
Report check(std::span<const catalogue::Entry> entries, Dictionary& dictionary);

// Every unknown word of `entries` of the tree `repository`, with the
// default dictionary and the tree's word list; a word list line that is no
// word is a finding at its line. Throws BadInput without a dictionary.
std::vector<catalogue::Finding> check_spelling(const std::filesystem::path& repository,
                                               std::span<const catalogue::Entry> entries);

} // namespace spell
