// The floor under any pack of this shape: one function for each key, in
// source order and laid out as the entries are, that writes the zero and
// nothing else. What the entries cost beyond these is their copy.
//
// Built with -fno-ipa-icf (bench/CMakeLists.txt), or GCC folds the 946
// identical bodies into one and the floor measures a single call target.
#include "bench/workload.h"

namespace bench {
namespace {

#define ENTRY(key, text, ...)                                                                      \
  char16_t* key(char16_t* buffer, std::uint32_t) {                                                 \
    buffer[0] = 0;                                                                                 \
    return buffer;                                                                                 \
  }
#define HOST ENTRY
#define PLACE(where)
#include "catalogue/tables.def"
#undef PLACE
#undef HOST
#undef ENTRY

} // namespace

#define ENTRY(key, text, ...) key,
const std::vector<TextEntry> dispatch_floor = {
#define HOST ENTRY
#define PLACE(where)
#include "catalogue/tables.def"
#undef PLACE
#undef HOST
};
#undef ENTRY

} // namespace bench
