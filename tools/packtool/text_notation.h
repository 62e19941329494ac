// How packtool writes texts and counts for a translator.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace packtool {

// A text in the notation of the tables, in UTF-8: \r, \n, \t and \\, with
// `escape_quotes` also \"; other control characters and a lone surrogate half
// as \uXXXX.
std::string notation(std::u16string_view text, bool escape_quotes);

// Between double quotes, in the notation of the tables.
std::string in_quotes(std::u16string_view text);

// The text itself in UTF-8, as JSON carries it: a surrogate pair becomes one
// character, a lone half U+FFFD, since UTF-8 has no form for it.
std::string utf8(std::u16string_view text);

// "1 entry", "2 entries".
std::string counted(std::size_t n, const char* one, const char* many);

} // namespace packtool
