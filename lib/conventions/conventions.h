// The conventions that every key and text of the catalogue keeps: the tests
// run them over the compiled-in catalogue, the translators' tool over the
// table sources.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/catalogue/entry.h"
#include "lib/catalogue/finding.h"

namespace conventions {

// A text of the host's that the pack ships otherwise on purpose, named with
// its reason in kDepartureFile.
struct Departure {
  std::string_view key;
  std::u16string_view text; // what the table holds instead of the host's text
  std::string_view reason;
  int line; // in kDepartureFile
};
inline constexpr const char* kDepartureFile = "lib/conventions/departures.def";
std::span<const Departure> departures();

// Every way in which the entries break the conventions; empty when they keep them.
std::vector<catalogue::Finding> check(std::span<const catalogue::Entry> entries);

// Every entry that departs from the host's text beyond the departures `named`,
// every identity entry out of its form, and every line of `named` that names
// no text of the host's.
std::vector<catalogue::Finding> check_host_texts(std::span<const catalogue::Entry> entries,
                                                 std::span<const Departure> named = departures());

// Both: what packtool check and the build hold the catalogue to.
std::vector<catalogue::Finding> check_all(std::span<const catalogue::Entry> entries);

// Whether `text` may stand as the text of `key`, as check rules: empty when
// the key's text is the pack's own to write, when `text` is the host's text
// or the departure `named` for the key; else what is wrong and what to do,
// quoting both texts. For an identity entry, what is wrong with its form.
std::string host_text_problem(std::string_view key, std::u16string_view text,
                              std::span<const Departure> named = departures());

// Where the groups of keys that share one text are listed, relative to the repository.
inline constexpr const char* kSharedTextFile = "lib/conventions/shared_texts.def";

// The groups of keys that kSharedTextFile lists as sharing one text, each
// with its line in that file.
struct SharedGroup {
  std::vector<std::string_view> keys;
  int line;
};
std::span<const SharedGroup> shared_groups();

} // namespace conventions
