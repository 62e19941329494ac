// Any bytes as a catalogue table: parsed as packtool check parses one, then
// checked; every problem is a finding of one line with a reason, and nothing
// reads outside the bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tools/conventions/catalogue_sources.h"
#include "tools/conventions/conventions.h"

namespace {

bool one_line(const conventions::Finding& f) {
  return !f.problem.empty() && f.problem.find('\n') == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // a repository that does not exist: an #include finds nothing beside the table
  const conventions::Sources sources =
      conventions::parse_table("/nonexistent/fuzz", "catalogue/fuzzed.def",
                               std::string_view(reinterpret_cast<const char*>(data), size));
  for (const conventions::Finding& f : sources.problems)
    if (!one_line(f) || f.line < 1)
      __builtin_trap();
  for (const conventions::Finding& f : conventions::check(sources.views()))
    if (!one_line(f))
      __builtin_trap();
  return 0;
}
