// The catalogue's lines as data, expanded from the same tables as the exports.
#include "lib/catalogue/entry.h"

#include <unordered_map>

namespace catalogue {
namespace {

// Each view made from its literal's size, so the compiler measures no string:
// a catalogue of any size builds quickly, within its limit of constant
// evaluation.
#define ENTRY(key, text)                                                                           \
  {std::string_view(#key, sizeof #key - 1), std::u16string_view(text, sizeof text / 2 - 1),        \
   std::string_view(__FILE__, sizeof __FILE__ - 1), __LINE__},
constexpr Entry kEntries[] = {
#include "catalogue/tables.def"
};
#undef ENTRY

} // namespace

std::span<const Entry> compiled() { return kEntries; }

const Entry* compiled_entry(std::string_view key) {
  static const std::unordered_map<std::string_view, const Entry*> by_key = [] {
    std::unordered_map<std::string_view, const Entry*> all;
    for (const Entry& e : kEntries)
      all.emplace(e.key, &e);
    return all;
  }();
  const auto found = by_key.find(key);
  return found == by_key.end() ? nullptr : found->second;
}

} // namespace catalogue
