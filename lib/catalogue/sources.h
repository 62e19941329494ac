// The catalogue read from its table sources, as a translator has just edited
// them: what the translators' tool checks before anything is compiled.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "lib/catalogue/entry.h"
#include "lib/catalogue/finding.h"

namespace catalogue {

// Far beyond the largest table or rule file; a larger file is no table.
inline constexpr std::uintmax_t kMaxTableBytes = 4 << 20;

struct SourceEntry {
  std::string key;
  std::u16string text;
  std::string file; // relative to the repository, as in Entry
  int line;
  bool host = false; // as in Entry
  Kind kind = Kind::Item;
  std::string sense = {};
  std::string place = {};
  std::string caption = {};
};

struct Sources {
  std::vector<SourceEntry> entries; // in source order
  // Lines that declare no entry and tables that cannot be read, in the
  // checker's form; the key is empty where the line names none.
  std::vector<Finding> problems;

  // The entries as the checker takes them; they point into `entries`.
  std::vector<Entry> views() const;
};

// Puts `findings` in the order a translator reads the tables: table by table
// as tables.def includes them, line by line within each; the findings of
// other files (the key list, the rule files) after them, file by file. Of two
// at one line, the first found stays first.
void in_table_order(std::vector<Finding>& findings, const Sources& sources);

// Reads catalogue/tables.def of `repository` and every table it includes,
// resolving an #include as the compiler does: beside the including file, then
// from the repository. Throws BadInput if tables.def cannot be read.
Sources read_sources(const std::filesystem::path& repository);

// The repository holding `start`: the first directory from `start` upward
// that has catalogue/tables.def; empty when there is none.
std::filesystem::path find_repository(const std::filesystem::path& start);

// The pack's source folder holding `folder` (UTF-8; the current folder when
// empty). Throws BadInput when it is no folder or lies in no source tree.
std::filesystem::path repository_of(const std::string& folder);

// Reads the one table `file` (relative to `repository`, as findings name it)
// and what it includes, as read_sources reads each table. Throws BadInput if
// the table cannot be read.
Sources read_table(const std::filesystem::path& repository, const std::string& file);

// Parses `bytes` as read_table reads the table `file`; what they include is
// read from `repository`.
Sources parse_table(const std::filesystem::path& repository, const std::string& file,
                    std::string_view bytes);

} // namespace catalogue
