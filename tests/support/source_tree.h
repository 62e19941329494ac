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
