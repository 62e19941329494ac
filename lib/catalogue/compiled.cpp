// The catalogue's lines as data, expanded from the same tables as the exports.
#include "lib/catalogue/entry.h"

namespace catalogue {
namespace {

#define ENTRY(key, text) {#key, text, __FILE__, __LINE__},
constexpr Entry kEntries[] = {
#include "catalogue/tables.def"
};
#undef ENTRY

} // namespace

std::span<const Entry> compiled() { return kEntries; }

const Entry* compiled_entry(std::string_view key) {
  for (const Entry& e : kEntries)
    if (e.key == key)
      return &e;
  return nullptr;
}

} // namespace catalogue
