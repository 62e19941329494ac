// Any bytes as a catalogue table: parsed as packtool check parses one, then
// checked; every problem is a finding of one line with a reason, and nothing
// reads outside the bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lib/catalogue/sources.h"
#include "lib/conventions/conventions.h"

namespace {

// Well-formed UTF-8, surrogates and overlong forms refused: a finding goes to
// a terminal or an editor as it is.
bool utf8(const std::string& s) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char lead = at(i);
    std::size_t more = 0;
    unsigned char low = 0x80, high = 0xBF; // bounds of the second byte
    if (lead < 0x80)
      more = 0;
    else if (lead >= 0xC2 && lead < 0xE0)
      more = 1;
    else if (lead >= 0xE0 && lead < 0xF0)
      more = 2, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    else if (lead >= 0xF0 && lead < 0xF5)
      more = 3, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    else
      return false;
    if (s.size() - i <= more)
      return false;
    for (std::size_t k = 1; k <= more; ++k)
      if (at(i + k) < (k == 1 ? low : 0x80) || at(i + k) > (k == 1 ? high : 0xBF))
        return false;
    i += more + 1;
  }
  return true;
}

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
  for (const catalogue::Finding& f : conventions::check(sources.views()))
    if (!one_line(f))
      __builtin_trap();
  return 0;
}
