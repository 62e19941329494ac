// The catalogue's lines as data, expanded from the same tables as the exports.
#include "lib/catalogue/entry.h"

#include <array>
#include <unordered_map>

namespace catalogue {
namespace {

// A line of the tables as the compiler reads it: a PLACE, or an entry.
struct Line {
  bool is_place;
  Entry entry;
};

// Each view made from its literal's size, so the compiler measures no string:
// a catalogue of any size builds quickly, within its limit of constant
// evaluation.
#define VIEW(literal) std::string_view(literal, sizeof literal - 1)
#define LINE(is_host, key, text, kind, sense, ...)                                                 \
  {false,                                                                                          \
   {VIEW(#key),                                                                                    \
    std::u16string_view(text, sizeof text / 2 - 1),                                                \
    VIEW(__FILE__),                                                                                \
    __LINE__,                                                                                      \
    is_host,                                                                                       \
    Kind::kind,                                                                                    \
    VIEW(sense),                                                                                   \
    {},                                                                                            \
    VIEW(#__VA_ARGS__)}},
#define HOST(...) LINE(true, __VA_ARGS__)
#define ENTRY(...) LINE(false, __VA_ARGS__)
#define PLACE(where) {true, {{}, {}, {}, 0, false, Kind::Item, {}, VIEW(where), {}}},
constexpr Line kLines[] = {
#include "catalogue/tables.def"
};
#undef PLACE
#undef ENTRY
#undef HOST
#undef LINE
#undef VIEW

constexpr std::size_t count_entries() {
  std::size_t n = 0;
  for (const Line& l : kLines)
    n += !l.is_place;
  return n;
}

// Each entry takes the place of the PLACE line above it.
constexpr std::array<Entry, count_entries()> kEntries = [] {
  std::array<Entry, count_entries()> all{};
  std::string_view place;
  std::size_t n = 0;
  for (const Line& l : kLines) {
    if (l.is_place) {
      place = l.entry.place;
      continue;
    }
    all[n] = l.entry;
    all[n++].place = place;
  }
  return all;
}();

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
