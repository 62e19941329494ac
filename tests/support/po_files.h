// The fixture of the PO tests: a copy of the catalogue tree of the test's own,
// with a folder beside it for the PO files it writes and reads.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/run.h"
#include "tests/support/source_tree.h"

class PoFiles : public testing::Test {
protected:
  void SetUp() override { dir_ = support::fresh_folder("po_" + test_name()); }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // a folder's name: a parameterized test's "Name/0" without its slash
  static std::string test_name() {
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
  }

  // Only a hang reaches it: far beyond any import's time, also where the
  // sanitizers slow a tool many times over, the other presets' runs share the
  // cores and a busy disk makes each sync of an import wait (two imports that
  // take turns once stood 20 s on a loaded machine).
  static constexpr std::chrono::seconds kDeadline{300};

  // packtool ARGS, with SOURCE_DATE_EPOCH as `epoch` gives it (unset when
  // empty) and `limits` (a ulimit, an umask) set in a shell before it; a
  // file-size limit makes a write fail rather than end the tool.
  support::Outcome tool(const std::vector<std::string>& args, const std::string& epoch = "",
                        const std::string& limits = "") const {
    std::vector<std::string> env;
    if (!epoch.empty())
      env.push_back("SOURCE_DATE_EPOCH=" + epoch);
    return support::packtool(args,
                             {.cwd = {},
                              .shell = limits.empty() ? "" : "trap '' XFSZ; " + limits + " true",
                              .out = {},
                              .deadline = kDeadline},
                             env);
  }

  // The whole catalogue, the host's texts too (export --all), exported to
  // NAME in the test's folder, its text; with `all` false, the default
  // export: what a translator may change.
  std::string exported(const std::string& name = "export.po", bool all = true) const {
    std::vector<std::string> args = {"export", tree_.string(), "-o", (dir_ / name).string()};
    if (all)
      args.push_back("--all");
    const support::Outcome r = tool(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    return support::read_file(dir_ / name);
  }

  // `po` written to NAME in the test's folder and imported into the tree.
  support::Outcome imported(const std::string& po, const std::string& name = "edited.po") const {
    support::write_file(dir_ / name, po);
    return tool({"import", (dir_ / name).string(), tree_.string()});
  }

  catalogue::SourceEntry source(const std::string& key) const { return tree_copy_.source(key); }

  std::filesystem::path dir_;
  const SourceTree tree_copy_{"po_tree_" + test_name()};
  const std::filesystem::path& tree_ = tree_copy_.root();
};
