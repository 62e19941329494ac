// The conventions that every key and text of the catalogue keeps, as a
// library: the tests run it over the compiled-in catalogue, the translators'
// tool over the table sources.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace conventions {

struct Entry {
  std::string_view key;
  std::u16string_view text;
  std::string_view file; // relative to the repository, e.g. catalogue/menu_filter.def
  int line;
};

// The longest text, in UTF-16 code units, that the host's buffers take.
inline constexpr std::size_t kMaxLength = 144;

struct Finding {
  std::string key;
  std::string file;
  int line;
  std::string problem; // in plain words, for a translator
};

// Every way in which the entries break the conventions; empty when they keep them.
std::vector<Finding> check(std::span<const Entry> entries);

// The catalogue as this build compiled it, in source order.
std::span<const Entry> catalogue();

// The groups of keys that tools/conventions/shared_texts.def lists as sharing one text, each
// with its line in that file.
struct SharedGroup {
  std::vector<std::string_view> keys;
  int line;
};
std::span<const SharedGroup> shared_groups();

// One character in UTF-8, appended to `out`.
void append_utf8(char32_t c, std::string& out);
// The text in UTF-8; a lone surrogate half becomes U+FFFD.
std::string to_utf8(std::u16string_view text);

} // namespace conventions
