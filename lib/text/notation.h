// The tables' notation of a text, written and read in this one place: what a
// translator types between the quotes of u"...", and what every tool prints.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// A text in the notation of the tables, in UTF-8: \r, \n, \t and \\, with
// `escape_quotes` also \"; other control characters and a lone surrogate half
// as \uXXXX.
std::string notation(std::u16string_view units, bool escape_quotes);

// Between double quotes, in the notation of the tables.
std::string in_quotes(std::u16string_view units);

// Bytes from outside (a PO file's key or text, a file name), which may not
// even be UTF-8, shown and never acted out: in the notation of the tables
// with \" escaped, a byte that is no UTF-8 as U+FFFD, and cut after `limit`
// characters with "..." so that a message stays one short line.
std::string outside(std::string_view bytes, std::size_t limit);

// `bytes` as they are when they are UTF-8 that shows as written (no control
// or invisible character), else outside(bytes, limit): for a name, or a
// message quoting input, that is almost always plain.
std::string readable(std::string_view bytes, std::size_t limit);

// How many characters `bytes` hold, a byte that is no UTF-8 counted as one.
std::size_t characters(std::string_view bytes);

// Between double quotes, in the notation of the tables, and cut after
// `limit` code units with the whole length said, so a finding that quotes
// any text stays one readable line.
std::string shown(std::u16string_view units, std::size_t limit);

// Reads one escape from `rest`, which starts after its backslash, appends
// what it stands for to `units` and takes it off `rest`. Empty on success,
// else what is wrong, in words for a translator.
std::string read_escape(std::string_view& rest, std::u16string& units);

// Where the body of a literal ends: the position in `body` (which starts
// after the opening quote) of the closing quote, or npos when there is none.
std::size_t literal_end(std::string_view body);

// `s` without the spaces, tabs and carriage returns at either end.
std::string_view trimmed(std::string_view s);

// "1 entry", "2 entries".
std::string counted(std::size_t n, const char* one, const char* many);

} // namespace text
