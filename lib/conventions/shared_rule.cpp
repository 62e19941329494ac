// The keys that share a text on purpose, and the finding for a group whose
// texts differ.
#include <algorithm>
#include <map>

#include "lib/catalogue/finding.h"
#include "lib/conventions/conventions.h"
#include "lib/conventions/rules.h"

namespace conventions {
namespace {

using catalogue::Entry;
using catalogue::Finding;

// Each group as "KeyA, KeyB[, KeyC]", with its line in the file.
struct SharedText {
  std::string_view keys;
  int line;
};

constexpr SharedText kSharedTexts[] = {
#define SAME_TEXT(...) {#__VA_ARGS__, __LINE__},
#include "lib/conventions/shared_texts.def"
#undef SAME_TEXT
};

std::vector<std::string_view> split_group(std::string_view group) {
  std::vector<std::string_view> keys;
  while (!group.empty()) {
    const std::size_t comma = group.find(',');
    keys.push_back(group.substr(0, comma));
    group = comma == group.npos ? std::string_view() : group.substr(comma + 1);
    while (group.starts_with(' '))
      group.remove_prefix(1);
  }
  return keys;
}

// A group whose texts differ: the entries whose text most of the group does
// not hold are the ones to edit; with no text held by most (two keys that
// differ), every entry is named, each with the others' texts.
} // namespace

void check_shared(const SharedGroup& group, const std::map<std::string_view, const Entry*>& by_key,
                  std::vector<Finding>& findings) {
  std::vector<const Entry*> members;
  for (std::string_view key : group.keys)
    if (auto it = by_key.find(key); it != by_key.end())
      members.push_back(it->second);
  std::map<std::u16string_view, std::size_t> holders;
  for (const Entry* e : members)
    ++holders[e->text];
  if (holders.size() < 2)
    return;
  auto most = std::max_element(holders.begin(), holders.end(),
                               [](const auto& a, const auto& b) { return a.second < b.second; });
  const bool agreed = most->second * 2 > members.size();
  const std::string where = catalogue::position(kSharedTextFile, group.line);
  for (const Entry* e : members) {
    if (agreed && e->text == most->first)
      continue;
    std::string others;
    for (const Entry* o : members)
      if (o != e && (!agreed || o->text == most->first))
        others.append(others.empty() ? "" : ", ")
            .append(o->key)
            .append(" (" + catalogue::position(o->file, o->line) + ", " + shown(o->text) + ")");
    findings.push_back({std::string(e->key), std::string(e->file), e->line,
                        "listed as sharing a text with " + others + " in " + where +
                            ", but this text is " + shown(e->text) +
                            ": make them equal, or take the key out of that line"});
  }
}

std::span<const SharedGroup> shared_groups() {
  static const std::vector<SharedGroup> groups = [] {
    std::vector<SharedGroup> all;
    for (const SharedText& group : kSharedTexts)
      all.push_back({split_group(group.keys), group.line});
    return all;
  }();
  return groups;
}

} // namespace conventions
