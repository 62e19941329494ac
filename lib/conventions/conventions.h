// The conventions that every key and text of the catalogue keeps, with the
// rules that name their exceptions: the tools and the tests read those from
// the tree they check, so that an edit to a rule file holds at once.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/catalogue/entry.h"
#include "lib/catalogue/finding.h"
#include "lib/catalogue/host_texts.h"

namespace conventions {

// Where the rule files lie, relative to the repository.
inline constexpr const char* kDepartureFile = "lib/conventions/departures.def";
inline constexpr const char* kSharedTextFile = "lib/conventions/shared_texts.def";
inline constexpr const char* kExceptionFile = "lib/conventions/exceptions.def";

// A text of the host's that the pack ships otherwise on purpose, named with
// its reason in kDepartureFile.
struct Departure {
  std::string key;
  std::u16string text; // what the table holds instead of the host's text
  std::string reason;
  int line; // in kDepartureFile
};

// The keys that kSharedTextFile lists as sharing one text, with its line.
struct SharedGroup {
  std::vector<std::string> keys;
  int line;
};

// Everything the rule files of a tree say, each looked up by key through an
// index built once.
class Rules {
public:
  catalogue::HostTexts host;
  std::vector<Departure> departures;
  std::vector<SharedGroup> groups;
  // lines of the rule files that say nothing they mean
  std::vector<catalogue::Finding> problems;

  // Whether kExceptionFile lets `key` depart from `rule`.
  bool allowed(catalogue::Rule rule, std::string_view key) const;
  const Departure* departure(std::string_view key) const;
  // The group that lists `key`; null when it shares its text with none.
  const SharedGroup* group_of(std::string_view key) const;

  // Takes the rules of `repository`'s rule files.
  explicit Rules(const std::filesystem::path& repository);
  // The given host's texts and departures alone: no exceptions, no groups.
  Rules(catalogue::HostTexts host, std::vector<Departure> departures);
  // The given rules, each exception a (rule, key).
  Rules(catalogue::HostTexts host, std::vector<Departure> departures,
        std::vector<SharedGroup> groups,
        std::vector<std::pair<catalogue::Rule, std::string>> allowed);

private:
  void index();
  std::vector<std::pair<catalogue::Rule, std::string>> allowances_;          // sorted
  std::vector<std::pair<std::string, std::size_t>> departure_of_, group_of_; // sorted by key
};

// The rules of the rule files this build compiled: the release's record.
Rules compiled_rules();

// Every way in which the entries break the conventions; empty when they keep them.
std::vector<catalogue::Finding> check(std::span<const catalogue::Entry> entries,
                                      const Rules& rules);

// Every entry that departs from the host's text beyond the departures named,
// every identity entry out of its form, and every departure that names no
// text of the host's.
std::vector<catalogue::Finding> check_host_texts(std::span<const catalogue::Entry> entries,
                                                 const Rules& rules);

// The rule files' own problems, then both: what packtool check and the build
// hold the catalogue to, but for its spelling.
std::vector<catalogue::Finding> check_all(std::span<const catalogue::Entry> entries,
                                          const Rules& rules);

// Whether `f` is about the form of its key (its length or grammar), which a
// finding that guesses the host key meant makes needless.
bool is_key_form(const catalogue::Finding& f);

// Whether `text` may stand as the text of `key`, as check rules: empty when
// the key's text is the pack's own to write, when `text` is the host's text
// or the departure named for the key; else what is wrong and what to do,
// quoting both texts. For a release fact, what is wrong with its form.
//
// `terms` name the text where it stands: the table's by default; a PO file's
// msgstr for the import, whose translator mends it there.
struct TextTerms {
  std::string_view has = "the table has";                     // "..., but the table has "X""
  std::string_view write_back = "write the host's text back"; // the mend, with no departure
};
std::string host_text_problem(std::string_view key, std::u16string_view text, const Rules& rules,
                              const TextTerms& terms = {});

} // namespace conventions
