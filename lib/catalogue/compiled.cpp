// The catalogue's lines as data, expanded from the same tables as the exports.
#include "lib/catalogue/entry.h"

#include <unordered_map>

namespace catalogue {
namespace {

// const, not constexpr: a catalogue of any size builds, the compiler's limit
// on constant evaluation aside.
#define ENTRY(key, text) {#key, text, __FILE__, __LINE__},
const Entry kEntries[] = {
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
