// One entry of the catalogue: a key, its text, its context and the table
// line that declares it; and the catalogue as this build compiled it.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "entry/signature.h"

namespace catalogue {

// What an entry is in the host, as its table line names it.
enum class Kind {
#define KIND(id, words) id,
#include "lib/catalogue/kinds.def"
#undef KIND
};

// The kind's words, e.g. "field label".
constexpr std::string_view kind_name(Kind kind) {
  switch (kind) {
#define KIND(id, words)                                                                            \
  case Kind::id:                                                                                   \
    return words;
#include "lib/catalogue/kinds.def"
#undef KIND
  }
  return "";
}

// The identifier a table line names the kind by, e.g. "FieldLabel".
constexpr std::string_view kind_identifier(Kind kind) {
  switch (kind) {
#define KIND(id, words)                                                                            \
  case Kind::id:                                                                                   \
    return #id;
#include "lib/catalogue/kinds.def"
#undef KIND
  }
  return "";
}

// The kind a table line names by `identifier` ("FieldLabel"); null when none is.
const Kind* kind_of(std::string_view identifier);

// The kinds' identifiers, as a table line names them: "MenuCaption, ...".
std::string_view kind_identifiers();

struct Entry {
  std::string_view key;
  std::u16string_view text;
  std::string_view file; // relative to the repository, e.g. catalogue/menu_filter.def
  int line;
  bool host = false; // the host fixes the text: a HOST line
  Kind kind = Kind::Item;
  std::string_view sense = {};   // in English
  std::string_view place = {};   // where in the host it appears
  std::string_view caption = {}; // the key of the sub-menu caption it completes; else empty
};

// The longest text, in UTF-16 code units, that the host's buffers take.
inline constexpr std::size_t kMaxLength = zevik::kMaxTextUnits;

// The catalogue as this build compiled it, in source order.
std::span<const Entry> compiled();

// The compiled entry of `key`; null when no table declares it.
const Entry* compiled_entry(std::string_view key);

} // namespace catalogue
