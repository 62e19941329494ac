// packtool diff: two built packs compared key by key, for the review before a
// release.
#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "lib/catalogue/entry.h"
#include "lib/catalogue/finding.h"
#include "lib/packs/child.h"
#include "lib/packs/library.h"
#include "lib/text/notation.h"
#include "lib/text/utf.h"
#include "tools/packtool/subcommand.h"

namespace packtool {
namespace {

// Compares the texts of two built packs key by key and prints the differences as text or JSON.
// add_diff binds the command line to shared Arguments, and the function it returns calls diff once
// parsing has filled them. diff opens both packs under the same time limit, has changes build one
// ordered list, counts it by kind and hands it to as_text or as_json. The exit status comes from
// that list too: 0 when it is empty, 1 otherwise.
struct Arguments {
  std::string old_library, new_library;
  std::string format = "text";
  int time_limit = packs::kTimeLimitSeconds;
};

// The two texts tell the cases apart: both are set for a changed key, only is for an added one,
// only was for a missing one, and neither for an export outside the catalogue, whose entry is null
// as well.
struct Change {
  std::string key;
  const char* kind;              // changed, added or missing
  const catalogue::Entry* entry; // where the catalogue declares the key, if it does
  std::optional<std::u16string> was, is;
};

// The catalogue's keys in source order, then the exports it does not know
// that one pack has and the other lacks, by name.
std::vector<Change> changes(const packs::Library& old_pack, const packs::Library& new_pack) {
  std::vector<std::pair<std::string, const catalogue::Entry*>> keys;
  std::unordered_set<std::string_view> known;
  for (const catalogue::Entry& e : catalogue::compiled()) {
    // The pointer is kept in the Change after this function returns, so the entries that
    // compiled() hands out must outlive the list.
    keys.emplace_back(std::string(e.key), &e);
    known.insert(e.key);
  }
  std::vector<Change> all;
  for (auto& [key, entry] : keys) {
    auto was = old_pack.text(key), is = new_pack.text(key);
    // The optionals are tested, not their content, so an empty text still counts as present. Equal
    // texts, or a key that neither pack has, give null and the key is left out.
    const char* kind = was && is ? (*was != *is ? "changed" : nullptr)
                       : is      ? "added"
                       : was     ? "missing"
                                 : nullptr;
    if (kind)
      all.push_back({key, kind, entry, std::move(was), std::move(is)});
  }
  // exports the host does not have are never called: their names alone
  const auto names_of = [](const packs::Library& pack) {
    // The set holds views, not copies, so it relies on the pack's export names staying in place
    // while it is used.
    std::unordered_set<std::string_view> names;
    names.reserve(pack.exports().size());
    names.insert(pack.exports().begin(), pack.exports().end());
    return names;
  };
  const auto in_old = names_of(old_pack), in_new = names_of(new_pack);
  std::vector<std::string> unknown;
  // Each pack's exports are looked up in the other's set, so a name that both have falls out in
  // both passes.
  for (const auto& [pack, other] : {std::pair{&old_pack, &in_new}, std::pair{&new_pack, &in_old}})
    for (const std::string& name : pack->exports())
      if (!other->contains(name) && !known.contains(name))
        unknown.push_back(name);
  // unique drops only neighbouring duplicates, so the sort has to come first.
  std::sort(unknown.begin(), unknown.end());
  unknown.erase(std::unique(unknown.begin(), unknown.end()), unknown.end());
  // A name left here is in just one of the packs, so one that is not in the new pack was in the
  // old.
  for (std::string& name : unknown)
    all.push_back({name, in_new.contains(name) ? "added" : "missing", nullptr, {}, {}});
  return all;
}

std::string as_text(const std::vector<Change>& all) {
  std::string out;
  for (const Change& c : all) {
    if (c.entry)
      out += catalogue::position(c.entry->file, c.entry->line) + ": ";
    out += c.key + ": " + c.kind;
    if (c.was && c.is)
      out += " from " + text::in_quotes(*c.was) + " to " + text::in_quotes(*c.is);
    else if (c.is || c.was)
      out += c.is ? ", " + text::in_quotes(*c.is) : ", was " + text::in_quotes(*c.was);
    else
      out += ", not read: the host has no such key";
    out += '\n';
  }
  return out;
}

nlohmann::ordered_json as_json(const std::vector<Change>& all) {
  const auto text_or_null = [](const std::optional<std::u16string>& text) {
    // An absent text becomes null, which keeps it apart from a text that is there but empty.
    return text ? nlohmann::ordered_json(text::utf8(*text)) : nlohmann::ordered_json(nullptr);
  };
  // Made an array explicitly: a default json value is null, and a list without changes would print
  // as null, not [].
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const Change& c : all)
    list.push_back({
        {"key", c.key},
        {"change", c.kind},
        {"file", c.entry ? nlohmann::ordered_json(std::string(c.entry->file)) : nullptr},
        {"line", c.entry ? nlohmann::ordered_json(c.entry->line) : nullptr},
        {"old", text_or_null(c.was)},
        {"new", text_or_null(c.is)},
    });
  return list;
}

int diff(const Arguments& a, Output& output) {
  const std::chrono::seconds limit(a.time_limit);
  const packs::Library old_pack(a.old_library, limit), new_pack(a.new_library, limit);
  const std::vector<Change> all = changes(old_pack, new_pack);
  std::size_t count[3] = {};
  // count[k] belongs to kinds[k]. The comparison below goes through string_view because == on two
  // char pointers would compare addresses.
  const char* kinds[3] = {"changed", "added", "missing"};
  for (const Change& c : all)
    for (std::size_t k = 0; k < 3; ++k)
      count[k] += std::string_view(c.kind) == kinds[k];

  if (a.format == "json") {
    nlohmann::ordered_json result = {{"changes", as_json(all)}};
    // ordered_json keeps the order of insertion, so the counts follow the changes array.
    for (std::size_t k = 0; k < 3; ++k)
      result[kinds[k]] = count[k];
    output.out = result.dump(2) + '\n';
  } else {
    output.out = as_text(all);
    for (std::size_t k = 0; k < 3; ++k)
      output.out += std::to_string(count[k]) + ' ' + kinds[k] + (k < 2 ? ", " : "\n");
  }
  return all.empty() ? 0 : 1;
}

} // namespace

Run add_diff(Command& command) {
  command.describe(
      "Compares two built packs key by key.",
      "Prints each key changed, added or missing in NEW against OLD, with both texts in the\n"
      "tables' notation, in the catalogue's order; exports the catalogue does not know come\n"
      "last, by name and never called, so with no text. Each line starts with FILE:LINE\n"
      "where the catalogue declares the key.\n"
      "The last line counts the changes. --format json gives an object instead: the changes\n"
      "as an array (key, change, file, line, old, new; null where there is none) and the\n"
      "counts. Exit status 1 when the packs differ at all.");
  // The parser writes into this object after add_diff has returned, and the returned function
  // reads it later still, so it is shared and not a local.
  auto a = std::make_shared<Arguments>();
  command.argument("OLD", a->old_library, "the pack as it was", Need::required);
  command.argument("NEW", a->new_library, "the pack as it is now", Need::required);
  command.option("--format", a->format, "text or json", {"text", "json"});
  add_time_limit(command, a->time_limit);
  return [a](Output& output) { return diff(*a, output); };
}

} // namespace packtool
