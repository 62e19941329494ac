// The spell check on Hunspell.
#include "lib/spell/spell.h"
#include "lib/catalogue/identity.h"

#include <hunspell/hunspell.hxx>
#include <iconv.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>

#include "lib/catalogue/host_contract.h"
#include "lib/catalogue/rule_file.h"
#include "lib/files/files.h"
#include "lib/text/notation.h"
#include "lib/text/utf.h"

namespace spell {
namespace {

namespace fs = std::filesystem;

// Hunspell takes no longer word; nothing in the catalogue comes near it.
constexpr std::size_t kMaxWordBytes = 100;

// Latin letters, the Estonian ones and š, ž among them; everything else
// separates words.
bool is_letter(char16_t c) {
  // 0xD7 and 0xF7 are the multiplication and division signs, which stand among the Latin-1
  // letters.
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
         (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7);
}

// The length of the directive at the start of `text`, 0 if there is none.
std::size_t directive_length(std::u16string_view text) {
  const catalogue::Directive* d = catalogue::directive_at(text);
  return d ? d->spelling.size() : 0;
}

// Splits at each hyphen; a word without one comes back as its own single part. The parts are views
// into `word`, which must outlive them.
std::vector<std::u16string_view> parts_of(std::u16string_view word) {
  std::vector<std::u16string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t hyphen = word.find(u'-', start);
    // At the last part `hyphen` is npos, and substr cuts the oversized count to what is left.
    parts.push_back(word.substr(start, hyphen - start));
    if (hyphen == word.npos)
      return parts;
    start = hyphen + 1;
  }
}

// A word or a suggestion as the dictionary gave it, in the tables' notation
// and cut, so a finding stays one line whatever the dictionary holds.
std::string shown_word(std::string_view bytes) { return text::outside(bytes, kMaxWordBytes); }

// An unknown word as the checker's finding, at its entry's line, with
// Hunspell's suggestions where they were looked up.
catalogue::Finding unknown_word(const catalogue::Entry& e, std::u16string_view word,
                                const std::vector<std::string>* suggestions) {
  std::string suggested;
  if (suggestions)
    for (const std::string& s : *suggestions)
      suggested += (suggested.empty() ? "" : ", ") + shown_word(s);
  return {std::string(e.key), std::string(e.file), e.line, catalogue::Rule::Spelling,
          "unknown word \"" + shown_word(text::utf8(word)) + "\" (" +
              (!suggestions ? "suggestions not looked up past " + std::to_string(kMaxLookedUp) +
                                  " unknown words"
               : suggested.empty() ? "no suggestions"
                                   : "suggestions: " + suggested) +
              "): mend it, or add it to " + kWordList + " if it is right"};
}

} // namespace

// One iconv conversion; Hunspell wants words in the encoding its .aff names.
class Dictionary::Converter {
public:
  Converter(const std::string& to, const std::string& from)
      : cd_(iconv_open(to.c_str(), from.c_str())) {
    // A throw here means the destructor does not run, so iconv_close never gets the failed
    // descriptor.
    if (cd_ == reinterpret_cast<iconv_t>(-1))
      throw BadInput("cannot convert from " + from + " to " + to);
  }
  ~Converter() { iconv_close(cd_); }
  // The descriptor has one owner; a copy would close it a second time.
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Nothing when `in` is not valid in the source encoding or holds a
  // character the target lacks.
  std::optional<std::string> operator()(std::string_view in) const {
    // The descriptor is shared by all calls, so any state left by the last one, which may have
    // stopped in mid-word, is reset first.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    // UTF-8 takes at most three bytes for a character of an 8-bit encoding
    std::string out(in.size() * 4 + 4, '\0');
    char* from = const_cast<char*>(in.data());
    std::size_t left = in.size(), room = out.size();
    char* to = out.data();
    // The second call, without input, writes out whatever closing sequence a stateful target
    // encoding needs.
    if (iconv(cd_, &from, &left, &to, &room) == static_cast<std::size_t>(-1) ||
        iconv(cd_, nullptr, nullptr, &to, &room) == static_cast<std::size_t>(-1))
      return std::nullopt;
    // `room` is what stayed unwritten: "õun" is 4 bytes of UTF-8, so 20 are set aside; an 8-bit
    // encoding fills 3, and 20 - 17 leaves 3.
    out.resize(out.size() - room);
    return out;
  }

private:
  iconv_t cd_;
};

std::vector<std::u16string> words_of(std::u16string_view text) {
  std::vector<std::u16string> words;
  std::u16string word;
  // Closes the word collected so far, if there is one: trailing hyphens go ("vali-" becomes
  // "vali"), and a single letter is dropped. Calling it with nothing collected does no harm, so
  // every separator may do so.
  const auto end_word = [&] {
    while (!word.empty() && word.back() == u'-')
      word.pop_back();
    if (word.size() > 1)
      words.push_back(word);
    word.clear();
  };
  for (std::size_t i = 0; i < text.size();) {
    // Directives are tested before letters, or the letters inside a placeholder would be collected
    // as part of a word. One also ends the word before it.
    if (const std::size_t n = directive_length(text.substr(i))) {
      end_word();
      i += n;
      continue;
    }
    const char16_t c = text[i++];
    if (is_letter(c))
      word += c;
    else if (c == u'-' && !word.empty() && word.back() != u'-')
      word += c; // a compound goes on only if a letter follows
    else
      end_word();
  }
  // A word that runs to the end of the text has no separator to close it.
  end_word();
  return words;
}

Dictionary::Dictionary(const fs::path& stem) {
  fs::path aff = stem, dic = stem;
  // += appends to the name as it stands, so a dot within the stem is kept.
  aff += ".aff";
  dic += ".dic";
  std::error_code ignored;
  // Both files are tried here because Hunspell's constructor does not tell its caller of a missing
  // one. Opening them also catches a file that exists but cannot be read.
  if (!fs::is_regular_file(aff, ignored) || !fs::is_regular_file(dic, ignored) ||
      !std::ifstream(aff) || !std::ifstream(dic))
    throw BadInput("no Hunspell dictionary " + stem.string() +
                   ".aff/.dic: install the Estonian one with apt-get install myspell-et");
  hunspell_ = std::make_unique<Hunspell>(aff.c_str(), dic.c_str());
  const std::string encoding = hunspell_->get_dict_encoding();
  try {
    to_dictionary_ = std::make_unique<Converter>(encoding, "UTF-8");
    from_dictionary_ = std::make_unique<Converter>("UTF-8", encoding);
  } catch (const BadInput&) {
    throw BadInput(aff.string() + " names an encoding this system cannot convert: " + encoding);
  }
}

// Defined here, where Hunspell and Converter are complete types; the header only declares them,
// and unique_ptr cannot delete an incomplete type.
Dictionary::~Dictionary() = default;

bool Dictionary::add_words(const fs::path& repository, const std::string& file,
                           std::vector<catalogue::Finding>& problems) {
  const std::size_t before = problems.size();
  const std::vector<catalogue::RuleText> lines =
      catalogue::read_rule_lines(repository, file, "#", problems);
  if (problems.size() > before)
    return false;
  const auto refuse = [&](int line, const std::string& word, const std::string& why) {
    std::string what(1, '"');
    what.append(shown_word(word)).append("\" ").append(why);
    what.append(": write one word a line, in the case the texts use");
    problems.push_back({"", file, line, catalogue::Rule::WordList, std::move(what)});
  };
  for (const catalogue::RuleText& line : lines) {
    const std::string_view word =
        text::trimmed(std::string_view(line.text).substr(0, line.text.find('#')));
    if (word.empty())
      continue;
    const auto encoded = (*to_dictionary_)(word);
    const std::optional<std::u16string> units = text::utf16(word);
    if (!encoded || !units)
      refuse(line.line, std::string(word),
             "is not valid UTF-8 or has a letter the " + hunspell_->get_dict_encoding() +
                 " dictionary lacks");
    else if (word.size() > kMaxWordBytes || !std::all_of(units->begin(), units->end(), is_letter))
      refuse(line.line, std::string(word), "is not one word of letters");
    else
      hunspell_->add(*encoded);
  }
  return true;
}

void Dictionary::add_words(const fs::path& list) {
  std::vector<catalogue::Finding> problems;
  add_words({}, list.string(), problems);
  // By now the words of the good lines have been added, and they stay in the dictionary after the
  // throw.
  if (!problems.empty())
    throw BadInput(catalogue::finding_line(problems.front()));
}

bool Dictionary::knows_whole(std::u16string_view word) {
  // A word that the dictionary's encoding cannot write counts as unknown, not as an error.
  const auto encoded = (*to_dictionary_)(text::utf8(word));
  return encoded && hunspell_->spell(*encoded);
}

bool Dictionary::knows(std::u16string_view word) {
  if (knows_whole(word))
    return true;
  const auto parts = parts_of(word);
  // A word without a hyphen has already been looked up whole, so it ends here. One-letter parts
  // pass unchecked: "e-kiri" is known as soon as "kiri" is.
  return parts.size() > 1 && std::all_of(parts.begin(), parts.end(), [&](auto part) {
           return part.size() < 2 || knows_whole(part);
         });
}

std::vector<std::string> Dictionary::suggestions(std::u16string_view word, std::size_t limit) {
  std::vector<std::string> out;
  const auto encoded = (*to_dictionary_)(text::utf8(word));
  if (!encoded)
    return out;
  // A suggestion that does not convert to UTF-8 is skipped and does not count towards `limit`.
  for (const std::string& s : hunspell_->suggest(*encoded))
    if (const auto utf8 = (*from_dictionary_)(s); utf8 && out.size() < limit)
      out.push_back(*utf8);
  return out;
}

Report check(std::span<const catalogue::SourceEntry> entries, Dictionary& dictionary) {
  std::vector<catalogue::Entry> views;
  for (const catalogue::SourceEntry& e : entries)
    views.push_back({e.key, e.text, e.file, e.line, e.host, e.kind, e.sense, e.place, e.caption});
  return check(views, dictionary);
}

Report check(std::span<const catalogue::Entry> entries, Dictionary& dictionary) {
  Report report;
  for (const catalogue::Entry& e : entries) {
    // a person's name is no word of a dictionary
    if (e.key == catalogue::kCreditKey)
      continue;
    std::vector<std::u16string> unknown;
    for (const std::u16string& word : words_of(e.text)) {
      ++report.words;
      if (dictionary.knows(word))
        continue;
      for (std::u16string_view part : parts_of(word))
        if (part.size() > 1 && !dictionary.knows(part) &&
            std::find(unknown.begin(), unknown.end(), part) == unknown.end())
          unknown.emplace_back(part);
    }
    for (const std::u16string& word : unknown) {
      if (report.findings.size() >= kMaxLookedUp) {
        report.findings.push_back(unknown_word(e, word, nullptr));
        continue;
      }
      const std::vector<std::string> suggestions = dictionary.suggestions(word);
      report.findings.push_back(unknown_word(e, word, &suggestions));
    }
  }
  return report;
}

std::vector<catalogue::Finding> check_spelling(const fs::path& repository,
                                               std::span<const catalogue::Entry> entries) {
  // Loading the dictionary costs more than checking the catalogue: one asked
  // again for the same word list (an import checking change after change)
  // reuses it.
  struct Loaded {
    std::string words;
    std::unique_ptr<Dictionary> dictionary;
    std::vector<catalogue::Finding> problems;
  };
  static std::mutex mutex;
  // Never torn down: freeing the dictionary at exit costs a one-shot check a
  // third of its time, and what a static still points at is no leak.
  static Loaded& last = *new Loaded;
  const std::lock_guard<std::mutex> lock(mutex);
  files::Refusal refusal;
  const std::optional<std::string> words =
      files::read_file(repository / kWordList, catalogue::kMaxTableBytes, refusal);
  if (!last.dictionary || !words || *words != last.words) {
    last = {};
    last.dictionary = std::make_unique<Dictionary>(kDefaultDictionary);
    last.dictionary->add_words(repository, kWordList, last.problems);
    if (words)
      last.words = *words;
    else
      last.dictionary.reset(); // nothing to reuse
  }
  std::vector<catalogue::Finding> findings = last.problems;
  Dictionary* dictionary = last.dictionary.get();
  std::unique_ptr<Dictionary> fresh;
  if (!dictionary) {
    fresh = std::make_unique<Dictionary>(kDefaultDictionary);
    dictionary = fresh.get();
  }
  for (catalogue::Finding& f : check(entries, *dictionary).findings)
    findings.push_back(std::move(f));
  return findings;
}

} // namespace spell
