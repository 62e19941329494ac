// The host's key list read, and the catalogue's keys held against it, with the
// nearest host key for a slip.
#include "lib/catalogue/host_keys.h"

#include "lib/catalogue/sources.h"
#include "lib/files/files.h"
#include "lib/text/notation.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <unordered_map>

namespace catalogue {
namespace {

// The edit distance of `a` and `b`, or `bound` when it is `bound` or more: a
// row whose least value reaches the bound can only grow.
std::size_t edit_distance(std::string_view a, std::string_view b, std::size_t bound) {
  // Each character of difference in length costs at least one edit, so lengths 29 and 40 are at
  // least 11 apart and need no table when the bound is 8.
  if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) >= bound)
    return bound;
  // One row stands for the whole table: after round i, row[j] is the distance between the first i
  // characters of `a` and the first j of `b`. It starts as the row for an empty `a`, where j
  // insertions are needed.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j)
    row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // Keeps the previous round's value at j - 1, which the loop is about to overwrite but the
    // substitution step still needs.
    std::size_t diagonal = row[0];
    row[0] = i;
    std::size_t least = row[0];
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      // The cheapest of dropping a character of `a`, adding one of `b`, or pairing the two, which
      // is free when they are equal. At this point row[j] is still the previous round's value and
      // row[j - 1] already this round's.
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
      diagonal = above;
      least = std::min(least, row[j]);
    }
    if (least >= bound)
      return bound;
  }
  // The last cell can exceed the bound even when another cell of its row did not, so it is capped
  // to keep the promise that `bound` means "that or more".
  return std::min(row[b.size()], bound);
}

} // namespace

// The bound itself is already too far. A key of 4 characters gets 3, so up to 2 edits pass; one of
// 20 gets 6, so up to 5 pass.
std::size_t slip_bound(std::size_t length) { return std::max<std::size_t>(2, length / 4) + 1; }

// The guesser keeps a reference to `host` and pointers to its keys, so the list must outlive it
// and its vector must not change meanwhile. Of two keys that differ only in capitals, emplace
// keeps the first listed.
KeyGuesser::KeyGuesser(const HostKeys& host) : host_(host) {
  for (const HostKey& h : host.keys) {
    known_.insert(h.key);
    by_folded_.emplace(folded(h.key), &h);
  }
}

// A candidate whose length alone differs by the best distance so far is
// never measured, so a key far longer than any host key costs one pass.
const HostKey* KeyGuesser::nearest(std::string_view key) {
  // A match but for capitals is found in the index and does not count towards kSearches, so it is
  // still offered after the searches are used up.
  if (const auto it = by_folded_.find(folded(key)); it != by_folded_.end())
    return it->second;
  if (searches_ >= kSearches)
    return nullptr;
  ++searches_;
  const HostKey* best = nullptr;
  // Starting from the slip bound leaves `best` null when no key is near enough. Each better key
  // lowers the bound for the next, and on a tie the key listed first stays.
  std::size_t best_distance = slip_bound(key.size());
  for (const HostKey& h : host_.keys)
    if (const std::size_t d = edit_distance(key, h.key, best_distance); d < best_distance)
      best = &h, best_distance = d;
  return best;
}

// Meant for a key that knows() has refused; `rule` is set on every path, so the caller need not
// initialise it. Once the searches are used up, a slip that is more than a matter of capitals is
// reported as UnknownKey.
std::string KeyGuesser::unknown(std::string_view key, Rule& rule) {
  std::string what =
      "the host does not know this key (" + std::string(kHostKeyFile) + " lists the host's keys)";
  const HostKey* guess = nearest(key);
  rule = guess ? Rule::MistypedKey : Rule::UnknownKey;
  if (guess)
    what += ": did you mean " + guess->key + "?";
  return what;
}

bool is_key_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool is_key(std::string_view name) {
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  // The test for empty must come first, as front() of an empty view is undefined.
  return !name.empty() && letter(name.front()) &&
         std::all_of(name.begin(), name.end(), is_key_char);
}

// Changes only A to Z and leaves every other byte as it is, whatever the locale, so the result has
// the length of the key.
std::string folded(std::string_view key) {
  std::string f(key);
  std::transform(f.begin(), f.end(), f.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  return f;
}

HostKeys read_host_keys(const std::filesystem::path& repository) {
  files::Refusal refusal;
  const std::optional<std::string> bytes =
      files::read_file(repository / kHostKeyFile, kMaxTableBytes, refusal);
  if (!bytes) {
    HostKeys host;
    host.problems.push_back(
        {"", kHostKeyFile, 1, Rule::KeyList,
         "cannot read the host's key list" +
             (refusal.kind == files::Refusal::kMissing ? "" : " (" + refusal.why + ")") +
             "; the build takes the exports from it"});
    return host;
  }
  return parse_host_keys(*bytes);
}

const HostKeys& recorded_host_keys() {
  static constexpr char kBytes[] = {
#include "recorded_host_keys.inc"
      0};
  // The closing 0 of the array is not part of the list, hence the size less one. The list is
  // parsed at the first call and kept, so references and pointers to its keys stay valid.
  static const HostKeys recorded = parse_host_keys(std::string_view(kBytes, sizeof kBytes - 1));
  return recorded;
}

// The findings carry the line the key has in the record, as the tree's list has no line for it.
std::vector<Finding> keys_against_record(const HostKeys& tree) {
  std::vector<Finding> found;
  if (!tree.read || !tree.problems.empty())
    return found; // a list out of its form is a finding of its own first
  std::set<std::string_view> listed;
  for (const HostKey& k : tree.keys)
    listed.insert(k.key);
  // A key the host looks up missing from the pack is what harms it; one the
  // host never asks for is only an unused export.
  for (const HostKey& k : recorded_host_keys().keys)
    if (!listed.count(k.key))
      found.push_back({k.key, kHostKeyFile, k.line, Rule::KeyRecord,
                       "the host looks up " + k.key +
                           ", but the key list no longer holds it: put the line back"});
  return found;
}

HostKeys parse_host_keys(std::string_view bytes) {
  HostKeys host;
  std::istringstream in{std::string(bytes)};
  // `read` means only that there were bytes to parse; a list with faulty lines still counts as
  // read, and its faults stand in `problems`.
  host.read = true;
  auto problem = [&](int line, std::string key, std::string what) {
    host.problems.push_back({std::move(key), kHostKeyFile, line, Rule::KeyList, std::move(what)});
  };
  // Owns its strings, because `line` is a view of `raw`, which the next getline overwrites. The
  // number is the line where the key first stood.
  std::map<std::string, int, std::less<>> seen;
  bool in_exports = false;
  std::string raw;
  for (int number = 1; std::getline(in, raw); ++number) {
    std::string_view line = raw;
    // Without a ";" find gives npos and substr keeps the whole line. "  KeyA ; note" becomes
    // "KeyA", and a line with only a comment becomes empty and is skipped, though still counted.
    line = text::trimmed(line.substr(0, line.find(';')));
    if (line.empty())
      continue;
    if (line.starts_with("LIBRARY") && !in_exports) {
      if (text::trimmed(line.substr(7)) != "Zevik11_ET.dll")
        problem(number, "", "the library is named Zevik11_ET.dll: LIBRARY Zevik11_ET.dll");
    } else if (line == "EXPORTS" && !in_exports) {
      in_exports = true;
    } else if (!in_exports || !is_key(line)) {
      problem(number, "",
              "the key list holds LIBRARY Zevik11_ET.dll, EXPORTS and then one key a line, "
              "nothing else");
    } else if (auto [it, fresh] = seen.emplace(line, number); !fresh) {
      // The repeated key is reported but not added, so `keys` holds each key once.
      problem(number, std::string(line),
              "listed twice, first at " + position(kHostKeyFile, it->second));
    } else {
      host.keys.push_back({std::string(line), number});
    }
  }
  return host;
}

// Findings come in the order of the entries, then the missing keys in the order of the host's
// list. The list's own `problems` are not among them; the caller has to report those itself.
std::vector<Finding> check_keys(std::span<const Entry> entries, const HostKeys& host) {
  std::vector<Finding> findings;
  std::map<std::string_view, const Entry*> declared;
  KeyGuesser guesser(host);
  for (const Entry& e : entries) {
    auto report = [&](Rule rule, std::string what) {
      findings.push_back({std::string(e.key), std::string(e.file), e.line, rule, std::move(what)});
    };
    // emplace leaves the first declaration in place, so a third one is also reported against the
    // first.
    if (auto [it, fresh] = declared.emplace(e.key, &e); !fresh) {
      report(Rule::KeyTwice,
             "key is declared twice, first at " + position(it->second->file, it->second->line));
      // Skips the host check for a repeat: an unknown key is called unknown once, and uses up one
      // search at most.
      continue;
    }
    if (host.read && !guesser.knows(e.key)) {
      Rule rule;
      // Called before report and not inside its arguments, whose order of evaluation is not fixed:
      // `rule` has to be filled before it is read.
      std::string what = guesser.unknown(e.key, rule);
      report(rule, std::move(what));
    }
  }
  // With a list that was not read, `keys` is empty and this loop adds nothing.
  for (const HostKey& h : host.keys)
    if (!declared.count(h.key))
      findings.push_back({h.key, kHostKeyFile, h.line, Rule::MissingKey,
                          "the host looks this key up, but no table of the catalogue declares it"});
  return findings;
}

} // namespace catalogue
