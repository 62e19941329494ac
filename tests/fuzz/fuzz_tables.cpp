// Any bytes as a catalogue table: parsed as packtool check parses one, then
// checked; every problem is a finding of one line with a reason, and nothing
// reads outside the bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lib/catalogue/sources.h"
#include "lib/conventions/conventions.h"
#include "lib/text/utf.h"

namespace {

// Well-formed UTF-8, by the project's one rule: a finding goes to a
// terminal or an editor as it is.
bool utf8(const std::string& s) { return text::utf16(s).has_value(); }

// A reason, in one line of UTF-8.
bool one_line(const catalogue::Finding& f) {
  return !f.problem.empty() && f.problem.find('\n') == std::string::npos && utf8(f.problem) &&
         utf8(f.key);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // a repository that does not exist: an #include finds nothing beside the table
  const catalogue::Sources sources =
      catalogue::parse_table("/nonexistent/fuzz", "catalogue/fuzzed.def",
                             std::string_view(reinterpret_cast<const char*>(data), size));
  for (const catalogue::Finding& f : sources.problems)
    if (!one_line(f) || f.line < 1)
      __builtin_trap();
  static const conventions::Rules rules(catalogue::HostTexts{}, {});
  for (const catalogue::Finding& f : conventions::check(sources.views(), rules))
    if (!one_line(f))
      __builtin_trap();
  return 0;
}
