// The rule files beside the tables (the host's texts, the departures, the
// shared texts, the exceptions, the word list), read from the tree they rule
// when a tool runs, so that an edit to one holds at once. Each is read as the
// tables are: bounded, UTF-8 with or without a byte-order mark, CR LF or LF,
// and a line that says nothing the file means is a finding at its line.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "lib/catalogue/finding.h"

namespace catalogue {

// A line with something on it, its line end and any byte-order mark taken
// off, and its number from 1.
struct RuleText {
  int line;
  std::string text;
};

// The lines of `file` (relative to `repository`, as findings name it) that
// are neither empty nor whole-line comments beginning with `comment`; a file
// that cannot be read is a finding at its line 1, and no lines.
std::vector<RuleText> read_rule_lines(const std::filesystem::path& repository,
                                      const std::string& file, std::string_view comment,
                                      std::vector<Finding>& problems);

// One argument of a call: a name as written, or the text of a literal.
struct RuleArgument {
  std::string name;    // a key or rule name; empty for a literal
  std::u16string text; // a literal's text, u"..." or "..."
};

struct RuleCall {
  int line;
  std::vector<RuleArgument> arguments;
};

// The lines `MACRO(argument, ...)` of `file`, "//" starting a comment. Each
// character of `shape` is one argument: 'k' a name, 'u' a text u"...", 's' a
// text "..."; a shape ending in '+' takes one or more further names. A line
// of any other shape is a finding naming the shape, `usage`.
std::vector<RuleCall> read_rule_calls(const std::filesystem::path& repository,
                                      const std::string& file, std::string_view macro,
                                      std::string_view shape, std::string_view usage,
                                      std::vector<Finding>& problems);

} // namespace catalogue
