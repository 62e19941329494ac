// The host's keys, listed once in Zevik11_ET.def: the names it resolves in the
// pack. Both artefacts export exactly these, and the catalogue must declare
// each of them once and no other.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/catalogue/entry.h"
#include "lib/catalogue/finding.h"

namespace catalogue {

// Where the key list lies, relative to the repository.
inline constexpr const char* kHostKeyFile = "Zevik11_ET.def";

// What a key is made of: ASCII letters, digits and the underscore.
bool is_key_char(char c);
// A name that could be a key: a letter, then key characters.
bool is_key(std::string_view name);
// A key in lower case, to compare keys as a case-blind system would.
std::string folded(std::string_view key);

struct HostKey {
  std::string key;
  int line; // in kHostKeyFile
};

struct HostKeys {
  bool read = false;             // false when the list could not be opened
  std::vector<HostKey> keys;     // in the list's order
  std::vector<Finding> problems; // lines of the list that name no key
};

// Reads kHostKeyFile of `repository`: "LIBRARY Zevik11_ET.dll", "EXPORTS" and
// one key a line; ";" begins a comment.
HostKeys read_host_keys(const std::filesystem::path& repository);
// The key list's `bytes`, as read_host_keys reads them.
HostKeys parse_host_keys(std::string_view bytes);

// The host's key list as this build of the tools recorded it: the host's
// own, which a tree's copy cannot switch off.
const HostKeys& recorded_host_keys();
// Each key the host looks up, by the record, that a tree's key list `tree`
// lacks.
std::vector<Finding> keys_against_record(const HostKeys& tree);

// The edit distance below which a key of `length` characters is near enough
// to a host key to be a slip for it.
std::size_t slip_bound(std::size_t length);

// What is said of a key the host does not know, with the host key a slip
// most likely meant: the same letters in other capitals, else the nearest by
// edit distance. The list is indexed once; the costly search by distance is
// made for the first kSearches keys asked of one guesser, so that a file of
// countless unknown keys costs no more than a few hundred searches.
class KeyGuesser {
public:
  static constexpr std::size_t kSearches = 500;

  explicit KeyGuesser(const HostKeys& host);
  bool knows(std::string_view key) const { return known_.count(key) != 0; }
  // "the host does not know this key (Zevik11_ET.def lists ...): did you mean KEY?",
  // and the rule: MistypedKey when a host key is named, else UnknownKey.
  std::string unknown(std::string_view key, Rule& rule);

private:
  const HostKey* nearest(std::string_view key);

  const HostKeys& host_;
  std::set<std::string, std::less<>> known_;
  std::map<std::string, const HostKey*, std::less<>> by_folded_;
  std::size_t searches_ = 0;
};

// The catalogue's keys against the host's: keys the host does not know (with
// the nearest host key), host keys no table declares, and keys declared twice.
// With a list that was not read, only the last.
std::vector<Finding> check_keys(std::span<const Entry> entries, const HostKeys& host);

} // namespace catalogue
