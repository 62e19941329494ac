// The baseline with the pack's own shape: one function for each key, in
// source order, each a load and a tail jump into one memcpy copy. Against
// these the entries pay the same dispatch over 946 call targets, so the
// ratio isolates the copy itself.
//
// Built with -fno-builtin-memcpy (bench/CMakeLists.txt): otherwise GCC expands
// the memcpy inline here (rep movsq, slow on short copies) while the baseline
// calls the C library's, and the two would not measure the same copy.
#include <cstring>

#include "bench/workload.h"

namespace bench {

[[gnu::noinline]] char16_t* memcpy_copy(char16_t* buffer, std::uint32_t count, const char16_t* text,
                                        std::uint32_t length) {
  const std::uint32_t k = length < count ? length : count;
  std::memcpy(buffer, text, k * sizeof(char16_t));
  buffer[k] = 0;
  return buffer;
}

namespace {

#define ENTRY(key, text, ...)                                                                      \
  char16_t* key(char16_t* buffer, std::uint32_t count) {                                           \
    return memcpy_copy(buffer, count, text, sizeof(text) / sizeof(char16_t) - 1);                  \
  }
#define HOST ENTRY
#define PLACE(where)
#include "catalogue/tables.def"
#undef PLACE
#undef HOST
#undef ENTRY

} // namespace

#define ENTRY(key, text, ...) key,
const std::vector<TextEntry> memcpy_entries = {
#define HOST ENTRY
#define PLACE(where)
#include "catalogue/tables.def"
#undef PLACE
#undef HOST
};
#undef ENTRY

} // namespace bench
