// The rule files of a tree read into the rules, each indexed once.
#include <algorithm>
#include <tuple>

#include "lib/catalogue/rule_file.h"
#include "lib/conventions/conventions.h"
#include "lib/conventions/rules.h"
#include "lib/text/notation.h"
#include "lib/text/utf.h"

namespace conventions {
namespace {

// Fills Rules from the three rule files, or from values handed in, and answers lookups by key with
// binary searches. Each constructor ends in index(), because the lookups need sorted data and the
// indexes hold positions in departures and groups. Reordering or removing elements of those
// vectors afterwards would make lookups answer wrongly. Reading keeps going past bad lines and
// collects them in problems.
template <typename T>
const T* find(const std::vector<std::pair<std::string, std::size_t>>& index,
              const std::vector<T>& all, std::string_view key) {
  // Lands on the first pair whose key is not less than the one sought, so among equal keys the
  // earliest in the index wins.
  const auto at = std::lower_bound(index.begin(), index.end(), key,
                                   [](const auto& p, std::string_view k) { return p.first < k; });
  // The end test comes first, since end must not be dereferenced; a larger key found instead also
  // means absent. Positions rather than pointers are stored, so a copied or moved Rules still
  // reaches its own elements.
  return at == index.end() || at->first != key ? nullptr : &all[at->second];
}

} // namespace

Rules::Rules(const std::filesystem::path& repository)
    : host(catalogue::read_host_texts(repository)) {
  // This assignment replaces the whole list, so it has to precede everything that appends to it.
  problems = host.problems;
  // the host's record is the host's: the tree's copy is held to the one compiled in
  for (catalogue::Finding& f : catalogue::departures_from_record(host))
    problems.push_back(std::move(f));
  for (catalogue::RuleCall& c :
       catalogue::read_rule_calls(repository, kDepartureFile, "DEPART", "kus",
                                  "DEPART(Key, u\"text\", \"reason\")", problems))
    departures.push_back({std::move(c.arguments[0].name), std::move(c.arguments[1].text),
                          text::utf8(c.arguments[2].text), c.line});
  for (catalogue::RuleCall& c :
       catalogue::read_rule_calls(repository, kSharedTextFile, "SAME_TEXT", "kk+",
                                  "SAME_TEXT(Key, Key[, Key...])", problems)) {
    // The reference is used only within this pass, because the next emplace_back may reallocate
    // groups.
    SharedGroup& group = groups.emplace_back(SharedGroup{{}, c.line});
    for (catalogue::RuleArgument& a : c.arguments)
      group.keys.push_back(std::move(a.name));
  }
  for (catalogue::RuleCall& c : catalogue::read_rule_calls(repository, kExceptionFile, "ALLOW",
                                                           "kk", "ALLOW(Rule, Key)", problems)) {
    const std::string& name = c.arguments[0].name;
    const catalogue::Rule* rule = catalogue::rule_named(name);
    // rule is null for an unknown name, so it is tested before being dereferenced. A known rule
    // that takes no exceptions also falls through to the finding below.
    if (rule && catalogue::takes_exceptions(*rule)) {
      allowances_.emplace_back(*rule, c.arguments[1].name);
      continue;
    }
    std::string names;
// Including rules.def with this RULE lists the names that may be excepted: rows A true, B false, C
// true give "A, C".
#define RULE(id, exceptions, words)                                                                \
  if (exceptions)                                                                                  \
    names.append(names.empty() ? "" : ", ").append(#id);
#include "lib/catalogue/rules.def"
#undef RULE
    problems.push_back({"", kExceptionFile, c.line, catalogue::Rule::UnknownRule,
                        "no rule is called " + name.substr(0, 64) +
                            (rule ? " that takes exceptions" : "") + ": the rules are " + names});
  }
  index();
}

Rules::Rules(catalogue::HostTexts texts, std::vector<Departure> named)
    : host(std::move(texts)), departures(std::move(named)) {
  index();
}

Rules::Rules(catalogue::HostTexts texts, std::vector<Departure> named,
             std::vector<SharedGroup> shared,
             std::vector<std::pair<catalogue::Rule, std::string>> allowed)
    : host(std::move(texts)), departures(std::move(named)), groups(std::move(shared)),
      allowances_(std::move(allowed)) {
  // Taken from host, since texts was moved from in the initializer list.
  problems = host.problems;
  index();
}

// Appends to the indexes without clearing them, so it must run once, after the vectors are filled.
void Rules::index() {
  std::sort(allowances_.begin(), allowances_.end());
  for (std::size_t i = 0; i < departures.size(); ++i)
    departure_of_.emplace_back(departures[i].key, i);
  // One pair per listed key: groups {A, B} and {B, C} give A0, B0, B1, C1. The stable sort keeps
  // B0 before B1, so group_of answers B with the first group.
  for (std::size_t g = 0; g < groups.size(); ++g)
    for (const std::string& key : groups[g].keys)
      group_of_.emplace_back(key, g);
  // the first line that names a key is the one that holds
  std::stable_sort(departure_of_.begin(), departure_of_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::stable_sort(group_of_.begin(), group_of_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
}

std::string shown(std::u16string_view text) {
  return text::shown(text, catalogue::kMaxLength + 16);
}

bool Rules::allowed(catalogue::Rule rule, std::string_view key) const {
  // This comparison must order pairs as the plain sort in index() does, by rule and then by key,
  // or the search would miss entries.
  const auto at = std::lower_bound(allowances_.begin(), allowances_.end(), std::pair(rule, key),
                                   [](const auto& a, const auto& b) {
                                     // a key as a view on both sides, which every compiler compares
                                     return std::pair(a.first, std::string_view(a.second)) <
                                            std::pair(b.first, std::string_view(b.second));
                                   });
  return at != allowances_.end() && at->first == rule && at->second == key;
}

const Departure* Rules::departure(std::string_view key) const {
  return find(departure_of_, departures, key);
}

// Null for a key in no group. The pointer also serves as the group's identity: check_shared
// compares two of them to see whether keys are listed together.
const SharedGroup* Rules::group_of(std::string_view key) const {
  return find(group_of_, groups, key);
}

} // namespace conventions
