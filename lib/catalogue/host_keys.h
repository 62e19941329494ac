// The host's keys, listed once in Zevik11_ET.def: the names it resolves in the
// pack. Both artefacts export exactly these, and the catalogue must declare
// each of them once and no other.
#pragma once

#include <filesystem>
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

// The catalogue's keys against the host's: keys the host does not know (with
// the nearest host key), host keys no table declares, and keys declared twice.
// With a list that was not read, only the last.
std::vector<Finding> check_keys(std::span<const Entry> entries, const HostKeys& host);

} // namespace catalogue
