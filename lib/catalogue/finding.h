// What is wrong with the catalogue, at a line of a file, in words for a
// translator; the one form in which every tool prints it.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace catalogue {

// A file's name fit for a message: as it is, unless it holds a control or
// invisible character, and then in the tables' notation, cut.
std::string shown_file(std::string_view name);

// "FILE:LINE", the one way every message names a line: the form compilers
// use, so that editors jump to it; FILE as shown_file shows it.
std::string position(std::string_view file, int line);

// The rule a finding breaks, one of lib/catalogue/rules.def.
enum class Rule {
#define RULE(name, exceptions, words) name,
#include "lib/catalogue/rules.def"
#undef RULE
};

// The rule's name as rules.def and exceptions.def write it, e.g. "FullStop".
std::string_view rule_name(Rule rule);
// What the rule asks, in a translator's words.
std::string_view rule_words(Rule rule);
// Whether exceptions.def may let a key depart from the rule.
bool takes_exceptions(Rule rule);
// The rule named `name`; null when none is.
const Rule* rule_named(std::string_view name);

struct Position {
  std::string file;
  int line;
};

struct Finding {
  std::string key; // empty where the line names none
  std::string file;
  int line;
  Rule rule;           // what the tools decide on
  std::string problem; // in plain words, for a translator
  // Where a finding in a PO file lands in the tables: the PO's line comes
  // first, as the translator mends it there, then the table's.
  std::optional<Position> table = std::nullopt;
};

// "FILE:LINE: KEY: problem (TABLE:LINE)", without a line end. A key that is
// not a plain name (it came from a PO file) is quoted in the tables'
// notation; any key is cut at 64 characters.
std::string finding_line(const Finding& f);

// "FILE:LINE: error: KEY: problem", as the build prints it.
std::string build_error_line(const Finding& f);

// Input the tools cannot work on (a missing or unreadable file, a file that
// is no table, pack or PO file), in one line for the translator. The
// libraries above this one report wrong input with it too.
struct BadInput : std::runtime_error {
  using std::runtime_error::runtime_error;
};

} // namespace catalogue
