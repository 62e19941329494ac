// The shared-text rule: keys carry one text only where shared_texts.def
// lists them together, and the keys it lists keep one text.
#include <algorithm>
#include <unordered_map>

#include "lib/catalogue/finding.h"
#include "lib/conventions/conventions.h"
#include "lib/conventions/rules.h"

namespace conventions {
namespace {

using catalogue::Entry;
using catalogue::Finding;

// A group whose texts differ: the entries whose text most of the group does
// not hold are the ones to edit; with no text held by most (two keys that
// differ), every entry is named, each with the others' texts.
void check_group(const SharedGroup& group,
                 const std::unordered_map<std::string_view, const Entry*>& by_key,
                 std::vector<Finding>& findings) {
  std::vector<const Entry*> members;
  for (std::string_view key : group.keys)
    if (auto it = by_key.find(key); it != by_key.end())
      members.push_back(it->second);
  std::unordered_map<std::u16string_view, std::size_t> holders;
  for (const Entry* e : members)
    ++holders[e->text];
  if (holders.size() < 2)
    return;
  // the text most hold; of two equally held, the first member's
  std::u16string_view most;
  std::size_t most_held = 0;
  for (const Entry* e : members)
    if (holders[e->text] > most_held)
      most = e->text, most_held = holders[e->text];
  const bool agreed = most_held * 2 > members.size();
  const std::string where = catalogue::position(kSharedTextFile, group.line);
  for (const Entry* e : members) {
    if (agreed && e->text == most)
      continue;
    std::string others;
    for (const Entry* o : members)
      if (o != e && (!agreed || o->text == most))
        others.append(others.empty() ? "" : ", ")
            .append(o->key)
            .append(" (" + catalogue::position(o->file, o->line) + ", " + shown(o->text) + ")");
    findings.push_back(
        {std::string(e->key), std::string(e->file), e->line, catalogue::Rule::SharedText,
         "listed as sharing a text with " + others + " in " + where + ", but this text is " +
             shown(e->text) + ": make them equal, or take the key out of that line"});
  }
}

} // namespace

void check_shared(std::span<const Entry> entries, const Rules& rules,
                  std::vector<Finding>& findings) {
  std::unordered_map<std::string_view, const Entry*> by_key;
  std::unordered_map<std::u16string_view, const Entry*> by_text;
  for (const Entry& e : entries) {
    // a key declared twice is the key contract's finding alone
    if (!by_key.emplace(e.key, &e).second || e.text.empty())
      continue;
    const auto [it, fresh] = by_text.emplace(e.text, &e);
    const SharedGroup* mine = rules.group_of(e.key);
    if (!fresh && (!mine || mine != rules.group_of(it->second->key)))
      findings.push_back(
          {std::string(e.key), std::string(e.file), e.line, catalogue::Rule::SharedText,
           "same text as " + std::string(it->second->key) +
               ", but the two are not listed as sharing a text in " + kSharedTextFile});
  }
  for (const SharedGroup& group : rules.groups)
    check_group(group, by_key, findings);
}

} // namespace conventions
