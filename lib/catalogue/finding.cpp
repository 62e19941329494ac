// The printed forms of a finding.
#include "lib/catalogue/finding.h"

namespace catalogue {
namespace {

// Far longer than any key of the host's (29 characters), yet readable.
constexpr std::size_t kShownKey = 64;

std::string key_part(const std::string& key) {
  if (key.empty())
    return "";
  if (key.size() <= kShownKey)
    return key + ": ";
  return key.substr(0, kShownKey) + "... (a key of " + std::to_string(key.size()) +
         " characters): ";
}

} // namespace

std::string finding_line(const Finding& f) {
  return f.file + ':' + std::to_string(f.line) + ": " + key_part(f.key) + f.problem;
}

std::string build_error_line(const Finding& f) {
  return f.file + ':' + std::to_string(f.line) + ": error: " + key_part(f.key) + f.problem;
}

} // namespace catalogue
