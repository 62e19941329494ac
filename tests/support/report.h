// How a failing test names a text and the line it comes from: UTF-8 in
// quotes, in the notation of the tables, and the table line in the form
// compilers use, so that a translator's editor jumps to it.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "lib/catalogue/entry.h"
#include "lib/text/notation.h"

namespace report {

// A text as a table line writes it: "Fail", "Rida\rteine", "Faili \"%s\"";
// other control characters and lone surrogates as \uXXXX.
inline std::string quoted(std::u16string_view text) { return text::in_quotes(text); }

// The catalogue's entry for `key`, or null when no table has that key.
inline const catalogue::Entry* entry_of(std::string_view key) {
  return catalogue::compiled_entry(key);
}

// "catalogue/menu_filter.def:12: GetTrMnuPhotocopoy".
inline std::string line_of(std::string_view key) {
  const catalogue::Entry* e = entry_of(key);
  if (!e)
    return std::string(key) + " (no table of the catalogue has this key)";
  return std::string(e->file) + ":" + std::to_string(e->line) + ": " + std::string(key);
}

// The row of a table of expectations that a failure belongs to: the last
// line of the test's own source, between the start of its TEST and `call`,
// that holds the first of `needles` found there. The line of `call` when the
// source cannot be read or holds no such row.
inline int row_line(const std::source_location& call, std::initializer_list<std::string> needles) {
  std::ifstream source(call.file_name());
  std::vector<std::string> lines;
  std::string line;
  while (lines.size() < call.line() && std::getline(source, line))
    lines.push_back(line);
  std::size_t start = 0;
  for (std::size_t n = lines.size(); n-- > 0 && start == 0;)
    if (lines[n].starts_with("TEST"))
      start = n;
  for (const std::string& needle : needles)
    for (std::size_t n = lines.size(); n-- > start;)
      if (lines[n].find(needle) != std::string::npos)
        return static_cast<int>(n + 1);
  return static_cast<int>(call.line());
}

// Both texts when they differ, and where they part.
inline testing::AssertionResult same_text(const char* actual_expression,
                                          const char* expected_expression,
                                          std::u16string_view actual,
                                          std::u16string_view expected) {
  if (actual == expected)
    return testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
    ++at;
  return testing::AssertionFailure()
         << actual_expression << " yields " << quoted(actual) << ", " << expected_expression
         << " is " << quoted(expected) << " (they part at code unit " << at << ")";
}

inline testing::AssertionResult other_text(const char* one_expression, const char* other_expression,
                                           std::u16string_view one, std::u16string_view other) {
  if (one != other)
    return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << one_expression << " and " << other_expression << " both yield " << quoted(one);
}

} // namespace report

// EXPECT_EQ and EXPECT_NE for UTF-16 texts, printing them readably.
#define EXPECT_TEXT_EQ(actual, expected) EXPECT_PRED_FORMAT2(report::same_text, actual, expected)
#define EXPECT_TEXT_NE(one, other) EXPECT_PRED_FORMAT2(report::other_text, one, other)
