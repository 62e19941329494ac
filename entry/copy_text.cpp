// The bounded copy behind every entry.
#include "entry/text_entry.h"

namespace zevik {
namespace {

// One unaligned move of N bytes through a register: plain loads and stores,
// never a call (the DLL has no runtime to call).
template <std::size_t N> inline void move(unsigned char* to, const unsigned char* from) {
  typedef unsigned char Block __attribute__((vector_size(N), aligned(1), may_alias));
  *reinterpret_cast<Block*>(to) = *reinterpret_cast<const Block*>(from);
}

} // namespace

// Texts are short (most under 32 bytes), so a loop of single units would cost
// more than the data. Instead: blocks of 16 bytes and one last block that
// overlaps the one before it; below 16 bytes, two moves of 8 or 4 that overlap.
// Every move stays inside the first k units, so nothing after them is touched.
char16_t* copy_text(char16_t* buffer, std::uint32_t count, const char16_t* stored) {
  const std::uint32_t length = stored[0];
  const std::uint32_t k = length < count ? length : count;
  const std::size_t bytes = std::size_t{k} * sizeof(char16_t);
  auto* to = reinterpret_cast<unsigned char*>(buffer);
  const auto* from = reinterpret_cast<const unsigned char*>(stored + 1);
  if (bytes >= 16) {
    for (std::size_t i = 16; i < bytes; i += 16)
      move<16>(to + i - 16, from + i - 16);
    move<16>(to + bytes - 16, from + bytes - 16);
  } else if (bytes >= 8) {
    move<8>(to, from);
    move<8>(to + bytes - 8, from + bytes - 8);
  } else if (bytes >= 4) {
    move<4>(to, from);
    move<4>(to + bytes - 4, from + bytes - 4);
  } else if (bytes == 2) {
    move<2>(to, from);
  }
  buffer[k] = 0; // texts are stored without one
  return buffer;
}

} // namespace zevik
