// The printed forms of a finding.
#include "lib/catalogue/finding.h"

#include <algorithm>

#include "lib/text/notation.h"

namespace catalogue {
namespace {

// Far longer than any key of the host's (29 characters), yet readable.
constexpr std::size_t kShownKey = 64;
// Far longer than any path of the tree, yet one line.
constexpr std::size_t kShownFile = 256;

// True for an empty string too, since all_of finds nothing to refuse; key_part therefore tests for
// empty before it asks.
bool plain_name(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

std::string key_part(const std::string& key) {
  if (key.empty())
    return "";
  if (plain_name(key) && key.size() <= kShownKey)
    return key + ": ";
  // A plain name gets here only by being too long, so it is cut without quotes; any other key goes
  // through text::outside and is quoted even when short.
  std::string shown = plain_name(key) ? key.substr(0, kShownKey) + "..."
                                      : '"' + text::outside(key, kShownKey) + '"';
  // Tells the reader that the key was cut: a plain key of 70 letters prints as its first 64,
  // "...", " (a key of 70 characters)" and the colon.
  if (const std::size_t n = text::characters(key); n > kShownKey)
    shown += " (a key of " + std::to_string(n) + " characters)";
  return shown + ": ";
}

std::string where(const Finding& f) { return position(f.file, f.line) + ": "; }

std::string tail(const Finding& f) {
  return f.table ? " (" + position(f.table->file, f.table->line) + ')' : "";
}

struct RuleRow {
  Rule rule;
  std::string_view name;
  bool exceptions;
  std::string_view words;
};

constexpr RuleRow kRules[] = {
#define RULE(name, exceptions, words) {Rule::name, #name, exceptions, words},
#include "lib/catalogue/rules.def"
#undef RULE
};

// The rule's value is its row number, which holds because the enum and kRules are both expanded
// from rules.def, in its order and with no values set by hand.
const RuleRow& row(Rule rule) { return kRules[static_cast<std::size_t>(rule)]; }

} // namespace

std::string_view rule_name(Rule rule) { return row(rule).name; }
std::string_view rule_words(Rule rule) { return row(rule).words; }
bool takes_exceptions(Rule rule) { return row(rule).exceptions; }

// The pointer leads into the constant table kRules, so it stays valid for the whole run and the
// caller must not free it.
const Rule* rule_named(std::string_view name) {
  for (const RuleRow& r : kRules)
    if (r.name == name)
      return &r.rule;
  return nullptr;
}

std::string shown_file(std::string_view name) { return text::readable(name, kShownFile); }

std::string position(std::string_view file, int line) {
  return shown_file(file) + ':' + std::to_string(line);
}

std::string finding_line(const Finding& f) {
  return where(f) + key_part(f.key) + f.problem + tail(f);
}

std::string build_error_line(const Finding& f) {
  return position(f.file, f.line) + ": error: " + key_part(f.key) + f.problem + tail(f);
}

} // namespace catalogue
