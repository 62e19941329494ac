// One entry of the catalogue: a key, its text and the table line that
// declares it; and the catalogue as this build compiled it.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "entry/signature.h"

namespace catalogue {

struct Entry {
  std::string_view key;
  std::u16string_view text;
  std::string_view file; // relative to the repository, e.g. catalogue/menu_filter.def
  int line;
};

// The longest text, in UTF-16 code units, that the host's buffers take.
inline constexpr std::size_t kMaxLength = zevik::kMaxTextUnits;

// The catalogue as this build compiled it, in source order.
std::span<const Entry> compiled();

// The compiled entry of `key`; null when no table declares it.
const Entry* compiled_entry(std::string_view key);

} // namespace catalogue
