// The floor under any pack of this shape: one function for each key, in
// source order and laid out as the entries are, that writes the zero and
// nothing else. What the entries cost beyond these is their copy.
//
// Built with -fno-ipa-icf (bench/CMakeLists.txt), or GCC folds the 946
// identical bodies into one and the floor measures a single call target.
// Made from the host's keys alone (floor_keys.def, from Zevik11_ET.def), so
// an edited text leaves it as it is.
#include "bench/workload.h"

namespace bench {
namespace {

#define KEY(key)                                                                                   \
  char16_t* key(char16_t* buffer, std::uint32_t) {                                                 \
    buffer[0] = 0;                                                                                 \
    return buffer;                                                                                 \
  }
#include "floor_keys.def"
#undef KEY

} // namespace

#define KEY(key) key,
const std::vector<TextEntry> dispatch_floor = {
#include "floor_keys.def"
};
#undef KEY

} // namespace bench
