// The bounded copy behind every entry.
#include "entry/text_entry.h"

namespace zevik {

char16_t* copy_text(char16_t* buffer, std::uint32_t count, const char16_t* stored) {
  const std::uint32_t length = stored[0];
  const std::uint32_t k = length < count ? length : count;
  for (std::uint32_t i = 0; i < k; ++i)
    buffer[i] = stored[i + 1];
  buffer[k] = 0;
  return buffer;
}

} // namespace zevik
