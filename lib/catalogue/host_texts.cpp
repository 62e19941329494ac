// The host's texts, read from host_texts.def of the tree they guard.
#include "lib/catalogue/host_texts.h"

#include <algorithm>

#include "lib/catalogue/finding.h"
#include "lib/catalogue/rule_file.h"
#include "lib/text/notation.h"

namespace catalogue {
namespace {

// ends in an empty row, so that a record without a line compiles
constexpr RecordedText kRecorded[] = {
#define HOST_TEXT(key, text) {#key, text, __LINE__},
#include "lib/catalogue/host_texts.def"
#undef HOST_TEXT
    {{}, {}, 0}};

// The file that names a departure, as the conventions know it.
constexpr const char* kDepartures = "lib/conventions/departures.def";

std::string shown_text(std::u16string_view text) { return '"' + text::notation(text, true) + '"'; }

} // namespace

HostTexts read_host_texts(const std::filesystem::path& repository) {
  std::vector<Finding> problems;
  std::vector<HostText> texts;
  // The shape "ku" ensures that each call returned has exactly two arguments, a name and then a
  // text, so both indices exist. Lines of another form are already in `problems`.
  for (RuleCall& c : read_rule_calls(repository, kHostTextFile, "HOST_TEXT", "ku",
                                     "HOST_TEXT(Key, u\"text\")", problems))
    texts.push_back({std::move(c.arguments[0].name), std::move(c.arguments[1].text), c.line});
  HostTexts host = host_texts_of(std::move(texts));
  // Puts the faults of single lines before the keys recorded twice, then hands the joined list
  // back in place of the index's own.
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
  // Sorts indices and leaves the texts in the file's order. The sort must be stable: equal keys
  // then stand side by side in file order, so the later line gets the finding below, and find
  // returns the earlier one.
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

std::span<const RecordedText> recorded_host_texts() {
  // Leaves out the empty closing row, so that no caller meets a record without a key; with no
  // texts at all the span is empty.
  return std::span(kRecorded, std::size(kRecorded) - 1);
}

std::vector<Finding> departures_from_record(const HostTexts& tree) {
  std::vector<Finding> found;
  std::size_t lacked = 0;
  const std::span<const RecordedText> record = recorded_host_texts();
  for (const RecordedText& r : record) {
    // Looks up by key, so the order of lines in the tree's copy does not matter, and a text the
    // tree adds beyond the record is not reported here.
    const HostText* h = tree.find(r.key);
    const std::string key(r.key);
    if (!h) {
      ++lacked;
      // Uses the record's line, as the tree has none for this key; a changed text is reported at
      // the tree's own line instead.
      found.push_back({key, kHostTextFile, r.line, Rule::HostText,
                       "the host's text for " + key +
                           " is no longer recorded: put the line back, "
                           "HOST_TEXT(" +
                           key + ", u" + shown_text(r.text) + "); a departure is named in " +
                           kDepartures});
    } else if (h->text != r.text) {
      found.push_back({key, kHostTextFile, h->line, Rule::HostText,
                       "the host's text for " + key + " is " + shown_text(r.text) +
                           ", but this line records " + shown_text(h->text) +
                           ": write the host's text back; a departure is named in " + kDepartures});
    }
  }
  // One finding replaces the whole list when every text is lacking. Asking for more than one keeps
  // an empty record, where 0 equals 0, from being reported, and leaves a record of one text its
  // own finding, which quotes the line to restore.
  if (lacked == record.size() && lacked > 1)
    return {{"", kHostTextFile, 1, Rule::HostText,
             "the file records none of the host's " + std::to_string(lacked) +
                 " texts: put the release's lines back; a departure is named in " + kDepartures}};
  return found;
}

const HostText* HostTexts::find(std::string_view key) const {
  // A binary search that relies on by_key being sorted and in step with `texts`: whoever changes
  // `texts` must build the index again through host_texts_of.
  const auto at =
      std::lower_bound(by_key.begin(), by_key.end(), key,
                       [&](std::size_t i, std::string_view k) { return texts[i].key < k; });
  // lower_bound stops at the first key not less than the one asked for, which may be a greater
  // one, hence the second comparison. The pointer leads into `texts` and lasts only as long as
  // that vector is unchanged.
  return at == by_key.end() || texts[*at].key != key ? nullptr : &texts[*at];
}

} // namespace catalogue
