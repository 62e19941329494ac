// The printed forms of a finding.
#include "lib/catalogue/finding.h"

namespace catalogue {

std::string finding_line(const Finding& f) {
  return f.file + ':' + std::to_string(f.line) + ": " + (f.key.empty() ? "" : f.key + ": ") +
         f.problem;
}

std::string build_error_line(const Finding& f) {
  return f.file + ':' + std::to_string(f.line) + ": error: " + (f.key.empty() ? "" : f.key + ": ") +
         f.problem;
}

} // namespace catalogue
