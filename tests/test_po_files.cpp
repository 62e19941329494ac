// packtool export and import as they meet the file system: where an export
// can be written, what a failed write leaves, a rewritten table's mode, files
// that are no regular file, and two imports into one tree at once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "lib/catalogue/sources.h"
#include "lib/text/utf.h"
#include "tests/support/files.h"
#include "tests/support/po_edit.h"
#include "tests/support/po_files.h"
#include "tests/support/run.h"
#include "tests/support/source_tree.h"

namespace {

namespace fs = std::filesystem;

using support::lines_of;
using support::Outcome;

unsigned mode_of(const fs::path& path) {
  struct stat s;
  return ::stat(path.c_str(), &s) == 0 ? s.st_mode & 07777 : 0;
}

// the cases where export and import meet the file system
using PoAndFiles = PoFiles;

// A PO file of the header and the entries of `keys` alone, each with `msgstr`.
std::string only(const std::string& po,
                 const std::vector<std::pair<std::string, std::string>>& keys) {
  std::string out = po.substr(0, po.find("\n\n") + 2);
  for (const auto& [key, msgstr] : keys) {
    const std::size_t at = po.find("msgctxt \"" + key + "\"\n");
    EXPECT_NE(at, po.npos) << key;
    const std::size_t end = po.find("\n\n", at);
    out += with_msgstr(po.substr(at, end - at + 1), key, msgstr) + '\n';
  }
  return out;
}

// No temporary file of a replacement is left beside its target.
std::vector<std::string> leftovers(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& f : fs::directory_iterator(folder))
    if (f.path().filename().string().starts_with("."))
      found.push_back(f.path().string());
  return found;
}

TEST_F(PoAndFiles, ExportWritesWhereverAUnixToolWould) {
  const std::string po = exported();
  ASSERT_FALSE(po.empty());
  // a pipe gets the bytes; read through an end of the test's own, so that
  // nothing waits for ever should the pipe be replaced instead
  const fs::path fifo = dir_ / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int end = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(end, 0);
  std::atomic<bool> done = false;
  Outcome r;
  std::thread writer([&] {
    r = tool({"export", tree_.string(), "-o", fifo.string()});
    done = true;
  });
  std::string piped;
  for (char chunk[1 << 16];;) {
    pollfd ready{end, POLLIN, 0};
    if (::poll(&ready, 1, 100) > 0) {
      const ssize_t got = ::read(end, chunk, sizeof chunk);
      if (got > 0)
        piped.append(chunk, static_cast<std::size_t>(got));
    } else if (done) {
      break;
    }
  }
  writer.join();
  ::close(end);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(piped, po);
  // a tool that replaced the pipe would replace the system's /dev/null next
  ASSERT_TRUE(fs::is_fifo(fifo)) << "the named pipe was replaced";
  // a device takes it and stays one
  r = tool({"export", tree_.string(), "-o", "/dev/null"});
  EXPECT_EQ(r.status, 0) << r.err;
  struct stat null;
  ASSERT_EQ(::stat("/dev/null", &null), 0);
  EXPECT_TRUE(S_ISCHR(null.st_mode));
  // a link is followed, and stays a link
  const fs::path target = dir_ / "target.po", link = dir_ / "link.po";
  support::write_file(target, "old");
  ::chmod(target.c_str(), 0640);
  fs::create_symlink("target.po", link);
  r = tool({"export", tree_.string(), "-o", link.string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(support::read_file(target), po);
  EXPECT_EQ(mode_of(target), 0640u);
  // - is standard output
  r = tool({"export", tree_.string(), "-o", "-"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, po);
  EXPECT_EQ(leftovers(dir_), std::vector<std::string>{});
}

// Every failed write is status 2 in one line, and what stood there stays.
TEST_F(PoAndFiles, AFailedExportLeavesNoCutFile) {
  const fs::path out = dir_ / "small.po";
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string limits, says;
  } kFailures[] = {
      {"a full device", {"-o", "/dev/full"}, "", "cannot write /dev/full: No space left on device"},
      {"a full disk", {"-o", out.string()}, "ulimit -f 100;", "cannot write"},
      // libgettextpo's own writes fail unseen; the device would take a cut file
      {"a full disk under a device",
       {"-o", "/dev/null"},
       "ulimit -f 100;",
       "cannot write the PO file: libgettextpo wrote it short"},
      {"a folder", {"-o", dir_.string()}, "", "it is a directory"},
  };
  for (const auto& f : kFailures) {
    support::write_file(out, "what stood there");
    std::vector<std::string> args = {"export", tree_.string()};
    args.insert(args.end(), f.args.begin(), f.args.end());
    const Outcome r = tool(args, "", f.limits);
    EXPECT_EQ(r.status, 2) << f.what << ": " << r.err;
    EXPECT_EQ(lines_of(r.err).size(), 1u) << f.what << ": " << r.err;
    EXPECT_NE(r.err.find(f.says), r.err.npos) << f.what << ": " << r.err;
    EXPECT_EQ(support::read_file(out), "what stood there") << f.what;
    EXPECT_EQ(leftovers(dir_), std::vector<std::string>{}) << f.what;
  }
  // to a full standard output
  const Outcome r = support::packtool({"export", tree_.string()},
                                      {.cwd = {}, .shell = {}, .out = "/dev/full", .deadline = {}});
  EXPECT_EQ(r.status, 2) << r.err;
}

TEST_F(PoAndFiles, ARewrittenTableKeepsItsMode) {
  const catalogue::SourceEntry e = source("GetTrMnuNew");
  for (const auto& [mode, text] :
       {std::pair{0644u, "Uue pildi tegemine"}, std::pair{0664u, "Uue pildi loomine"}}) {
    ASSERT_EQ(::chmod((tree_ / e.file).c_str(), mode), 0);
    support::write_file(dir_ / "edited.po", with_msgstr(exported(), "GetTrMnuNew", text));
    const Outcome r =
        tool({"import", (dir_ / "edited.po").string(), tree_.string()}, "", "umask 077;");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(source("GetTrMnuNew").text, text::utf16(text)) << text;
    EXPECT_EQ(mode_of(tree_ / e.file), mode) << std::oct << mode;
  }
}

// Every table is written before the first is renamed into place.
TEST_F(PoAndFiles, AFailedWriteOfTheSecondTableLeavesTheFirstAsItWas) {
  const catalogue::SourceEntry small = source("GetTrLblRadius"), large = source("GetTrMnuBlurMore");
  ASSERT_LT(small.file, large.file);
  ASSERT_LT(fs::file_size(tree_ / small.file), 4096u);
  ASSERT_GT(fs::file_size(tree_ / large.file), 4096u);
  const auto before = support::tree_contents(tree_);
  support::write_file(dir_ / "edited.po",
                      only(exported(), {{"GetTrMnuBlurMore", "Tugevam udustamine"},
                                        {"GetTrLblRadius", "Ringi raadius"}}));
  // sh counts 512-byte blocks: at most 4096 bytes a file
  const Outcome r =
      tool({"import", (dir_ / "edited.po").string(), tree_.string()}, "", "ulimit -f 8;");
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_NE(r.err.find("cannot write " + (tree_ / large.file).string() + ": File too large"),
            r.err.npos)
      << r.err;
  EXPECT_EQ(support::tree_contents(tree_), before);
  EXPECT_EQ(leftovers(tree_ / "catalogue"), std::vector<std::string>{});
}

// Imports into one tree take turns: no change reported as made is lost.
TEST_F(PoAndFiles, TwoImportsAtOnceLoseNothing) {
  const char* kTexts[2][2] = {{"Uue pildi loomine", "Uue pildi tegemine"},
                              {"Ennistamine", "Taastamine"}};
  const char* kKeys[2] = {"GetTrMnuNew", "GetTrMnuRevert"};
  ASSERT_EQ(source(kKeys[0]).file, source(kKeys[1]).file);
  for (int run = 1; run <= 4; ++run) {
    const std::string po = exported();
    Outcome outcomes[2];
    std::thread imports[2];
    for (int i = 0; i < 2; ++i) {
      const fs::path own = dir_ / std::to_string(i);
      fs::create_directories(own);
      support::write_file(own / "edited.po", with_msgstr(po, kKeys[i], kTexts[i][run % 2]));
      imports[i] = std::thread([&, i, own] {
        outcomes[i] = tool({"import", (own / "edited.po").string(), tree_.string()});
      });
    }
    for (std::thread& t : imports)
      t.join();
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(outcomes[i].status, 0) << run << ' ' << outcomes[i].out << outcomes[i].err;
      EXPECT_EQ(outcomes[i].out, "1 text changed in 1 table, 0 left alone, no findings\n");
      EXPECT_EQ(source(kKeys[i]).text, text::utf16(kTexts[i][run % 2])) << "run " << run;
    }
  }
}

// What is no regular file is refused before it is opened, in one wording.
TEST_F(PoAndFiles, WhatIsNoRegularFileIsRefusedUnopened) {
  const fs::path fifo = dir_ / "pipe.po";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  support::write_file(dir_ / "export.po", exported());
  const std::string po = (dir_ / "export.po").string(), tree = tree_.string();
  const std::string table = source("GetTrMnuFile").file;
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string replaced; // a file of the tree that becomes a pipe first
    std::string says;
  } kCases[] = {
      {"a pipe as the PO file",
       {"import", fifo.string(), tree},
       "",
       "cannot read " + fifo.string() + ": it is a named pipe, not a file"},
      {"a folder as the PO file",
       {"import", dir_.string(), tree},
       "",
       "cannot read " + dir_.string() + ": it is a directory, not a file"},
      {"a device as the PO file",
       {"import", "/dev/zero", tree},
       "",
       "cannot read /dev/zero: it is a character device, not a file"},
      {"a pipe as a pack",
       {"dump", fifo.string()},
       "",
       "cannot read " + fifo.string() + ": it is a named pipe, not a file"},
      {"a pipe as a table", {"import", po, tree}, table, "cannot read the table " + table},
      {"a pipe as the key list",
       {"import", po, tree},
       "Zevik11_ET.def",
       "it is a named pipe, not a file"},
  };
  for (const auto& c : kCases) {
    const std::string saved = c.replaced.empty() ? "" : support::read_file(tree_ / c.replaced);
    if (!c.replaced.empty()) {
      fs::remove(tree_ / c.replaced);
      ASSERT_EQ(::mkfifo((tree_ / c.replaced).c_str(), 0600), 0);
    }
    const Outcome r = tool(c.args);
    EXPECT_EQ(r.status, 2) << c.what << ": " << r.out << r.err;
    EXPECT_EQ(lines_of(r.err).size(), 1u) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), r.err.npos) << c.what << ": " << r.err;
    if (!c.replaced.empty()) {
      fs::remove(tree_ / c.replaced);
      support::write_file(tree_ / c.replaced, saved);
    }
  }
}

} // namespace
