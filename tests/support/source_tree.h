// A copy of the repository's catalogue and key list in a folder of its own,
// to plant one change in and read back as the translators' tool reads it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "lib/catalogue/entry.h"
#include "lib/catalogue/host_keys.h"
#include "lib/catalogue/sources.h"
#include "lib/conventions/conventions.h"
#include "lib/text/notation.h"
#include "lib/verdict/verdict.h"
#include "tests/support/files.h"
#include "tests/support/findings.h"

class SourceTree {
public:
  explicit SourceTree(const std::string& name) : root_(support::fresh_folder(name)) {
    namespace fs = std::filesystem;
    const fs::path from = ZEVIK_SOURCE_DIR;
    fs::create_directories(root_ / "entry");
    fs::copy(from / "catalogue", root_ / "catalogue");
    fs::copy(from / "entry/identity.def", root_ / "entry/identity.def");
    fs::copy(from / catalogue::kHostKeyFile, root_ / catalogue::kHostKeyFile);
    // the rule files, which the tools read from the tree they check
    for (const char* file : verdict::kRuleFiles) {
      fs::create_directories((root_ / file).parent_path());
      fs::copy(from / file, root_ / file);
    }
  }
  ~SourceTree() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  SourceTree(const SourceTree&) = delete;
  SourceTree& operator=(const SourceTree&) = delete;

  const std::filesystem::path& root() const { return root_; }

  std::string read(const std::string& file) const { return support::read_file(root_ / file); }
  void write(const std::string& file, const std::string& content) const {
    std::ofstream(root_ / file, std::ios::binary) << content;
  }
  // Replaces the first `from` in `file` by `to`.
  void replace(const std::string& file, const std::string& from, const std::string& to) const {
    std::string content = read(file);
    const std::size_t at = content.find(from);
    ASSERT_NE(at, std::string::npos) << from << " not in " << file;
    write(file, content.replace(at, from.size(), to));
  }

  // Writes `body`, in the tables' notation, as the text of `key`'s line; the
  // rest of the line, its kind and sense among it, kept as it was.
  void set_text(const std::string& key, const std::string& body) const {
    const catalogue::SourceEntry e = source(key);
    std::string content = read(e.file);
    std::size_t start = 0;
    for (int n = 1; n < e.line; ++n)
      start = content.find('\n', start) + 1;
    const std::size_t open = content.find("u\"", start) + 2;
    const std::size_t close = open + text::literal_end(std::string_view(content).substr(open));
    write(e.file, content.replace(open, close - open, body));
  }

  // The entry of `key` as the tree's tables now declare it; the test fails
  // without one.
  catalogue::SourceEntry source(const std::string& key) const {
    for (const catalogue::SourceEntry& e : catalogue::read_sources(root_).entries)
      if (e.key == key)
        return e;
    ADD_FAILURE() << "no key " << key;
    return {};
  }

  // What read_sources reports, one finding a line in packtool's form.
  std::string problems() const {
    return support::finding_lines(catalogue::read_sources(root_).problems);
  }

private:
  std::filesystem::path root_;
};

// The compiled catalogue's entry for `key`; the test fails without one.
inline const catalogue::Entry& entry_of(std::string_view key) {
  for (const catalogue::Entry& e : catalogue::compiled())
    if (e.key == key)
      return e;
  ADD_FAILURE() << "no entry " << key;
  return catalogue::compiled().front();
}

// The line of the repository's table that declares `e`, with its line end.
inline std::string line_in_table(const catalogue::Entry& e) {
  const std::vector<std::string> lines =
      support::lines_of(support::read_file(std::filesystem::path(ZEVIK_SOURCE_DIR) / e.file));
  return lines.at(static_cast<std::size_t>(e.line) - 1) + "\n";
}

inline std::string position_of(const catalogue::Entry& e) {
  return std::string(e.file) + ":" + std::to_string(e.line);
}

// The rules of the repository's own rule files, read once.
inline const conventions::Rules& source_rules() {
  static const conventions::Rules rules(ZEVIK_SOURCE_DIR);
  return rules;
}

// The host's text of `key` as the repository records it; null for the pack's own.
inline const catalogue::HostText* host_text(std::string_view key) {
  return source_rules().host.find(key);
}
