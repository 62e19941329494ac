// The rows of the review page from the tree or from a built pack, with each
// text's context and check's findings.
#include <map>
#include <set>
#include <unordered_map>

#include "lib/catalogue/entry.h"
#include "lib/catalogue/sources.h"
#include "lib/conventions/conventions.h"
#include "lib/files/files.h"
#include "lib/packs/library.h"
#include "lib/review/review.h"
#include "lib/text/notation.h"
#include "lib/verdict/verdict.h"

namespace review {
namespace {

namespace fs = std::filesystem;

bool starts_with(std::string_view s, std::string_view prefix) { return s.starts_with(prefix); }

// Until the tables carry each entry's context, it is read off what they have:
// a section's comment names its place, the key's family its kind, and an item
// whose key extends an earlier menu key's completes that sub-menu caption.
void add_context(std::vector<Row>& rows, const fs::path& repository) {
  std::map<std::string, std::vector<std::string>> lines_of;
  const auto section = [&](const Row& row) -> std::string {
    auto [at, fresh] = lines_of.try_emplace(row.file);
    if (fresh && !repository.empty()) {
      files::Refusal refusal;
      const auto bytes = files::read_file(repository / files::path_of(row.file),
                                          catalogue::kMaxTableBytes, refusal);
      for (std::size_t start = 0; bytes && start < bytes->size();) {
        const std::size_t end = std::min(bytes->find('\n', start), bytes->size());
        at->second.emplace_back(bytes->substr(start, end - start));
        start = end + 1;
      }
    }
    const auto& lines = at->second;
    for (int n = std::min<int>(row.line, int(lines.size())) - 1; n >= 0; --n) {
      const std::string_view line = text::trimmed(lines[n]);
      if (line.starts_with("//"))
        return std::string(text::trimmed(line.substr(2)));
      if (line.empty() && n + 1 < row.line - 1)
        continue;
    }
    return row.file;
  };

  std::string place;
  std::vector<std::string> captions; // the sub-menu captions of the place so far
  bool caption_seen = false;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    Row& row = rows[i];
    const std::string now = section(row);
    if (now != place) {
      place = now;
      captions.clear();
      caption_seen = false;
    }
    row.place = place;
    const std::string_view key = row.key;
    if (row.file == "entry/identity.def")
      row.kind = Kind::Identity;
    else if (starts_with(key, "GetTrMnu")) {
      row.kind = Kind::Item;
      for (const std::string& caption : captions)
        if (key.size() > caption.size() && starts_with(key, caption))
          row.caption = caption;
      if (!caption_seen) {
        row.kind = Kind::MenuCaption;
        caption_seen = true;
      } else if (i + 1 < rows.size() && rows[i + 1].key.size() > key.size() &&
                 starts_with(rows[i + 1].key, key)) {
        row.kind = Kind::SubmenuCaption;
        captions.push_back(row.key);
      }
    } else if (starts_with(key, "GetTrBtn"))
      row.kind = Kind::Button;
    else if (starts_with(key, "GetTrSta"))
      row.kind = Kind::StatusText;
    else if (starts_with(key, "GetTrHnt"))
      row.kind = Kind::ToolHint;
    else if (starts_with(key, "GetTrDl"))
      row.kind = Kind::Message;
    else if (starts_with(key, "GetTrFmt"))
      row.kind = Kind::FormatString;
    else if (starts_with(key, "GetTrMon"))
      row.kind = Kind::Choice;
    else
      row.kind = Kind::FieldLabel;
  }
}

// Each finding at the row of its key, or else of its line.
void add_findings(std::vector<Row>& rows, std::vector<catalogue::Finding> findings) {
  std::unordered_map<std::string, Row*> by_key;
  std::map<std::pair<std::string, int>, Row*> by_line;
  for (Row& row : rows) {
    by_key.emplace(row.key, &row);
    by_line.emplace(std::pair(row.file, row.line), &row);
  }
  for (catalogue::Finding& f : findings) {
    const auto key = by_key.find(f.key);
    const auto line = by_line.find({f.file, f.line});
    if (Row* row = key != by_key.end()     ? key->second
                   : line != by_line.end() ? line->second
                                           : nullptr)
      row->findings.push_back(std::move(f));
  }
}

void add_host_marks(std::vector<Row>& rows, const conventions::Rules& rules) {
  for (Row& row : rows)
    row.host = rules.host.find(row.key) != nullptr;
}

} // namespace

std::vector<Row> tree_rows(const fs::path& repository) {
  conventions::Checked checked = verdict::check_tree(repository);
  std::vector<Row> rows;
  for (const catalogue::SourceEntry& e : checked.sources.entries) {
    Row row;
    row.key = e.key;
    row.text = e.text;
    row.file = e.file;
    row.line = e.line;
    rows.push_back(std::move(row));
  }
  add_context(rows, repository);
  add_host_marks(rows, checked.rules);
  add_findings(rows, std::move(checked.findings));
  return rows;
}

std::vector<Row> pack_rows(const std::string& path, std::chrono::seconds time_limit,
                           const fs::path& repository) {
  const packs::Library pack(path, time_limit);
  std::vector<Row> rows;
  std::vector<catalogue::Finding> lacking;
  catalogue::Sources sources;
  for (const catalogue::Entry& e : catalogue::compiled()) {
    const std::string key(e.key);
    const auto text = pack.text(key);
    Row row;
    row.key = key;
    row.file = e.file;
    row.line = e.line;
    if (text) {
      row.text = *text;
      sources.entries.push_back({key, *text, row.file, row.line});
    } else {
      row.missing = true;
      lacking.push_back({key, row.file, row.line, "the pack lacks this key"});
    }
    rows.push_back(std::move(row));
  }
  add_context(rows, repository);
  // the pack's texts held to the rules of the tree the tool runs in, if any
  const conventions::Rules rules = repository.empty()
                                       ? conventions::Rules(catalogue::HostTexts{}, {})
                                       : conventions::Rules(repository);
  add_host_marks(rows, rules);
  std::vector<catalogue::Finding> findings =
      repository.empty() ? conventions::check_sources(repository, sources, rules)
                         : verdict::check_sources(repository, sources, rules);
  findings.insert(findings.end(), lacking.begin(), lacking.end());
  add_findings(rows, std::move(findings));
  return rows;
}

void mark_against(std::vector<Row>& rows, const std::string& path,
                  std::chrono::seconds time_limit) {
  const packs::Library old_pack(path, time_limit);
  for (Row& row : rows) {
    row.old = old_pack.text(row.key);
    row.changed = row.missing ? row.old.has_value() : !row.old || *row.old != row.text;
    if (!row.changed)
      row.old.reset();
  }
}

} // namespace review
