// The rows of the review page from the tree or from a built pack: each
// text's context as its table line gives it, and check's findings.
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

// A row of the entry `e`, compiled or read from the tables, without its text.
template <typename E> Row row_of(const E& e) {
  Row row;
  row.key = e.key;
  row.file = e.file;
  row.line = e.line;
  row.host = e.host;
  row.kind = e.kind;
  row.sense = e.sense;
  row.place = e.place;
  row.caption = e.caption;
  return row;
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

} // namespace

std::vector<Row> tree_rows(const fs::path& repository) {
  conventions::Checked checked = verdict::check_tree(repository);
  std::vector<Row> rows;
  for (const catalogue::SourceEntry& e : checked.sources.entries) {
    rows.push_back(row_of(e));
    rows.back().text = e.text;
  }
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
    Row row = row_of(e);
    if (text) {
      row.text = *text;
      catalogue::SourceEntry source{key,    *text,     row.file,  row.line,   e.host,
                                    e.kind, row.sense, row.place, row.caption};
      sources.entries.push_back(std::move(source));
    } else {
      row.missing = true;
      lacking.push_back(
          {key, row.file, row.line, catalogue::Rule::MissingKey, "the pack lacks this key"});
    }
    rows.push_back(std::move(row));
  }
  // the pack's texts held to the rules of the tree the tool runs in, if any
  const conventions::Rules rules = repository.empty()
                                       ? conventions::Rules(catalogue::HostTexts{}, {})
                                       : conventions::Rules(repository);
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
