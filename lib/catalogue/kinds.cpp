// The kinds by the identifiers a table line names them with.
#include "lib/catalogue/entry.h"

#include <string>
#include <utility>

namespace catalogue {
namespace {

constexpr std::pair<std::string_view, Kind> kKinds[] = {
#define KIND(id, words) {#id, Kind::id},
#include "lib/catalogue/kinds.def"
#undef KIND
};

} // namespace

const Kind* kind_of(std::string_view identifier) {
  for (const auto& [name, kind] : kKinds)
    if (name == identifier)
      return &kind;
  return nullptr;
}

std::string_view kind_identifiers() {
  static const std::string all = [] {
    std::string names;
    for (const auto& [name, kind] : kKinds)
      names.append(names.empty() ? "" : ", ").append(name);
    return names;
  }();
  return all;
}

} // namespace catalogue
