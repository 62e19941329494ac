// The host's texts, read from host_texts.def of the tree they guard.
#include "lib/catalogue/host_texts.h"

#include <algorithm>

#include "lib/catalogue/finding.h"
#include "lib/catalogue/rule_file.h"

namespace catalogue {

HostTexts read_host_texts(const std::filesystem::path& repository) {
  std::vector<Finding> problems;
  std::vector<HostText> texts;
  for (RuleCall& c : read_rule_calls(repository, kHostTextFile, "HOST_TEXT", "ku",
                                     "HOST_TEXT(Key, u\"text\")", problems))
    texts.push_back({std::move(c.arguments[0].name), std::move(c.arguments[1].text), c.line});
  HostTexts host = host_texts_of(std::move(texts));
  problems.insert(problems.end(), host.problems.begin(), host.problems.end());
  host.problems = std::move(problems);
  return host;
}

HostTexts host_texts_of(std::vector<HostText> texts) {
  HostTexts host;
  host.texts = std::move(texts);
  std::vector<std::size_t>& order = host.by_key;
  for (std::size_t i = 0; i < host.texts.size(); ++i)
    order.push_back(i);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return host.texts[a].key < host.texts[b].key;
  });
  for (std::size_t i = 1; i < order.size(); ++i)
    if (const HostText& h = host.texts[order[i]]; h.key == host.texts[order[i - 1]].key)
      host.problems.push_back(
          {h.key, kHostTextFile, h.line, Rule::RuleFile,
           "recorded twice, first at " + position(kHostTextFile, host.texts[order[i - 1]].line)});
  return host;
}

const HostText* HostTexts::find(std::string_view key) const {
  const auto at =
      std::lower_bound(by_key.begin(), by_key.end(), key,
                       [&](std::size_t i, std::string_view k) { return texts[i].key < k; });
  return at == by_key.end() || texts[*at].key != key ? nullptr : &texts[*at];
}

} // namespace catalogue
