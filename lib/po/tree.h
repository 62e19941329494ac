// The pack's sources as export and import take them: the catalogue read from
// its tables, which must read cleanly, and each table's bytes with where its
// lines lie, so that a line can be rewritten and all else kept byte for byte.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/catalogue/host_keys.h"
#include "lib/catalogue/sources.h"
#include "lib/conventions/conventions.h"

namespace po {

// A table's bytes and where each of its lines lies, line ends excluded.
struct Table {
  std::string bytes;
  std::vector<std::pair<std::size_t, std::size_t>> lines; // [begin, end) of line n + 1
  // of line n + 1, the nearest comment line above it (its number), 0 for none
  std::vector<int> comment_above;

  explicit Table(std::string all);
  // Line `n`, counted from 1, without its line end (nor a byte-order mark); empty past the end.
  std::string_view line(int n) const;
};

// The catalogue as the tables hold it, refused unless it reads cleanly: a PO
// file of a broken catalogue would map some lines to no entry. Throws
// catalogue::BadInput.
struct Tree {
  std::filesystem::path root;
  catalogue::Sources sources;
  std::map<std::string, Table> tables;
  std::map<std::string, std::size_t, std::less<>> index; // key -> entry
  catalogue::HostKeys host;
  conventions::Rules rules; // as the tree's rule files have them

private:
  Tree(catalogue::Sources compiled, conventions::Rules compiled_rules);

public:
  explicit Tree(const std::filesystem::path& repository);
  // The release's own record, compiled into the tool: its catalogue and rules,
  // no tables to rewrite and no root to read from.
  static Tree compiled();

  // The entry of `key`; null when the tables have none.
  const catalogue::SourceEntry* entry(std::string_view key) const;
  // Where in the host the entry appears, as the PLACE line above it names it.
  std::string section(const catalogue::SourceEntry& e) const;
  // What packtool check finds in the tree with each (entry index, text) of
  // `changes` in place.
  using Changes = std::vector<std::pair<std::size_t, std::u16string>>;
  std::vector<catalogue::Finding> findings(const Changes& changes) const;
};

// The whole of a file the import or export reads, named `shown` in messages.
std::string read_whole(const std::filesystem::path& path, const std::string& shown);

} // namespace po
