// packtool spell: every word of every text against the Estonian dictionary
// and the pack's word list. Linux only: the Windows tool has no Hunspell.
#include <filesystem>
#include <memory>

#include "lib/catalogue/sources.h"
#include "lib/files/files.h"
#include "lib/spell/spell.h"
#include "lib/text/notation.h"
#include "tools/packtool/subcommand.h"

namespace packtool {

namespace fs = std::filesystem;

// Only declares the command line; the tables and the dictionary are read when the returned Run is
// called, after parsing, so building the command touches no file.
Run add_spell(Command& command) {
  struct Options {
    std::string folder, dictionary = spell::kDefaultDictionary, words;
  };
  // Parsing writes into these fields after this function has returned, so they live on the heap,
  // and the copy of the pointer held by the returned lambda keeps them alive until the run.
  const auto options = std::make_shared<Options>();
  command.describe(
      "Checks the spelling of every text of the catalogue tables with Hunspell "
      "and the Estonian dictionary, and the pack's word list for the words it lacks. "
      "Each unknown word is printed as FILE:LINE: KEY: unknown word \"...\".",
      "A word is a run of letters; placeholders, digits and one-letter words are left out,\n"
      "and a hyphenated word passes when the dictionary knows it whole or each part. The word\n"
      "list holds one form a line, exactly as the texts use it. The last line counts the\n"
      "entries, the words and the unknown words; exit status 1 when there is an unknown word,\n"
      "2 when the dictionary, the word list or the tables cannot be read. Linux only.");
  command.argument("DIR", options->folder,
                   "the pack's source folder; without it, found from the current one");
  command.option("--dictionary", options->dictionary,
                 "the Hunspell dictionary, its path without .aff or .dic");
  // Starts empty because the default depends on DIR, which is known only after parsing; the run
  // takes empty to mean the tree's own list.
  command.option("--words", options->words,
                 std::string("the word list; by default DIR/") + spell::kWordList);

  return [options](Output& output) {
    const fs::path repository = catalogue::repository_of(options->folder);
    const catalogue::Sources sources = catalogue::read_sources(repository);
    spell::Dictionary dictionary(options->dictionary);
    // the tree's own list is a rule file like the others; one named here is wrong input
    std::vector<catalogue::Finding> listed;
    // Only this branch can fill `listed`; with --words it stays empty and cannot affect the exit
    // status. Either way the words go in before the check below, which would otherwise report them
    // as unknown.
    if (options->words.empty())
      dictionary.add_words(repository, spell::kWordList, listed);
    else
      dictionary.add_words(files::path_of(options->words));
    const spell::Report report = spell::check(sources.entries, dictionary);
    for (const catalogue::Finding& f : listed)
      output.out += catalogue::finding_line(f) + '\n';
    for (const catalogue::Finding& f : report.findings)
      output.out += catalogue::finding_line(f) + '\n';
    // Counts the unknown words alone: one finding in `listed` and none in the report print "no
    // unknown words", yet the status is 1.
    const std::size_t n = report.findings.size();
    output.out +=
        text::counted(sources.entries.size(), "entry", "entries") + ", " +
        text::counted(report.words, "word", "words") + ", " +
        (n == 0 ? "no unknown words" : text::counted(n, "unknown word", "unknown words")) + '\n';
    return n || !listed.empty() ? 1 : 0;
  };
}

} // namespace packtool
