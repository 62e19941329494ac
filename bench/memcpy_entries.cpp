// The baseline with the pack's own shape: one function for each key, in
// source order, each a load and a tail jump into one memcpy copy. Against
// these the entries pay the same dispatch over 946 call targets, so the
// ratio isolates the copy itself.
#include "bench/workload.h"

namespace bench {
namespace {

[[gnu::noinline]] char16_t* shared_copy(char16_t* buffer, std::uint32_t count, const char16_t* text,
                                        std::uint32_t length) {
  return memcpy_copy(buffer, count, text, length);
}

#define ENTRY(key, text)                                                                           \
  char16_t* key(char16_t* buffer, std::uint32_t count) {                                           \
    return shared_copy(buffer, count, text, sizeof(text) / sizeof(char16_t) - 1);                  \
  }
#include "catalogue/tables.def"
#undef ENTRY

} // namespace

#define ENTRY(key, text) key,
const std::vector<TextEntry> memcpy_entries = {
#include "catalogue/tables.def"
};
#undef ENTRY

} // namespace bench
