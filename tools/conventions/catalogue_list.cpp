// The catalogue's lines as data, expanded from the same tables as the exports.
#include "tools/conventions/conventions.h"

namespace conventions {
namespace {

#define ENTRY(key, text) {#key, text, __FILE__, __LINE__},
constexpr Entry kEntries[] = {
#include "catalogue/tables.def"
};
#undef ENTRY

} // namespace

std::span<const Entry> catalogue() { return kEntries; }

} // namespace conventions
