// packtool export and import as they meet the file system: where an export
// can be written, what a failed write leaves, a rewritten table's mode, files
// that are no regular file, and two imports into one tree at once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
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
  const std::string po = exported("export.po", false);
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
  ASSERT_TRUE(fs::is_fifo(fifo)) << "the named pipe was replaced";
  // a device takes it and stays one: a device of the test's own, which a
  // tool that replaced it would not take from the machine
  if (const fs::path null = support::own_device(dir_, "null"); !null.empty()) {
    r = tool({"export", tree_.string(), "-o", null.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_character_file(null));
    fs::remove(null);
  }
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

// -o naming standard output or error writes into the descriptor as it is:
// `>> log` appends, and a pipe takes it, whatever the name's links lead to.
TEST_F(PoAndFiles, ExportToStandardOutputByNameWritesIntoTheDescriptor) {
  const std::string po = exported("export.po", false);
  const fs::path log = dir_ / "log", out = dir_ / "out";
  ASSERT_TRUE(support::export_leaves_links_and_devices_alone(tree_.string()))
      << "not naming /dev/stdout: export replaced a link or a device of the test's own";
  for (const std::string name : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1", "/dev/stderr",
                                 "/dev/fd/2", "/proc/self/fd/2"}) {
    const bool err = name.ends_with("err") || name.ends_with('2');
    for (const std::string into : {"appended", "piped"}) {
      support::write_file(log, "line\n");
      const std::string script =
          "env -u SOURCE_DATE_EPOCH \"$0\" export \"$1\" -o \"$2\" " +
          std::string(into == "piped" ? (err ? "2>&1 >\"$4\" | cat >> \"$3\"" : "| cat >> \"$3\"")
                                      : (err ? "2>> \"$3\"" : ">> \"$3\""));
      const Outcome r = support::run({"/bin/sh", "-c", script, ZEVIK_PACKTOOL, tree_.string(), name,
                                      log.string(), out.string()});
      EXPECT_EQ(r.status, 0) << name << ' ' << into << ": " << r.err;
      EXPECT_EQ(support::read_file(log), "line\n" + po) << name << ' ' << into;
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(log))) << name;
    }
  }
  // another process's descriptor, here the test's own: a log it appends to
  // and a pipe it reads, by the process's and by its thread's folder
  const int appended = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(appended, 0);
  const std::string pid = std::to_string(::getpid());
  const std::string fd = std::to_string(appended);
  for (const std::string& name :
       {"/proc/" + pid + "/fd/" + fd, "/proc/" + pid + "/task/" + pid + "/fd/" + fd}) {
    ::ftruncate(appended, 0);
    ASSERT_EQ(::write(appended, "line\n", 5), 5);
    struct stat was;
    ASSERT_EQ(::stat(log.c_str(), &was), 0);
    const Outcome r = tool({"export", tree_.string(), "-o", name});
    EXPECT_EQ(r.status, 0) << name << ": " << r.err;
    EXPECT_EQ(support::read_file(log), "line\n" + po) << name;
    struct stat is;
    ASSERT_EQ(::stat(log.c_str(), &is), 0);
    EXPECT_EQ(is.st_ino, was.st_ino) << name << ": the log was replaced, not written into";
  }
  ::close(appended);
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
  std::atomic<bool> done = false;
  Outcome r;
  std::thread writer([&] {
    r = tool({"export", tree_.string(), "-o", "/proc/" + pid + "/fd/" + std::to_string(ends[1])});
    done = true;
  });
  std::string piped;
  for (char chunk[1 << 16];;) {
    pollfd ready{ends[0], POLLIN, 0};
    if (::poll(&ready, 1, 100) > 0) {
      const ssize_t got = ::read(ends[0], chunk, sizeof chunk);
      if (got > 0)
        piped.append(chunk, static_cast<std::size_t>(got));
    } else if (done) {
      break;
    }
  }
  writer.join();
  ::close(ends[0]);
  ::close(ends[1]);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(piped, po);
  EXPECT_EQ(leftovers(dir_), std::vector<std::string>{});
}

// A table that is a link stays one: the file it leads to gets the new table.
TEST_F(PoAndFiles, ATableThatIsALinkIsWrittenThroughIt) {
  const catalogue::SourceEntry e = source("GetTrMnuNew");
  const fs::path real = dir_ / "elsewhere" / "table.def", link = tree_ / e.file;
  fs::create_directories(real.parent_path());
  fs::rename(link, real);
  fs::create_symlink(real, link);
  support::write_file(dir_ / "edited.po",
                      with_msgstr(exported(), "GetTrMnuNew", "Uue pildi tegemine"));
  const Outcome r = tool({"import", (dir_ / "edited.po").string(), tree_.string()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "1 text changed in 1 table, 0 left alone, no findings\n");
  ASSERT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link), real);
  EXPECT_NE(support::read_file(real).find("u\"Uue pildi tegemine\""), std::string::npos);
  EXPECT_EQ(leftovers(real.parent_path()), std::vector<std::string>{});
  EXPECT_EQ(leftovers(tree_ / "catalogue"), std::vector<std::string>{});
}

// What a killed import left (its own marked names only, and none a live
// writer holds) check names, one line each, and the next import removes and
// names; any other file stays as it is, and so does anything beside a linked
// table's file outside the tree.
TEST_F(PoAndFiles, TheNextImportRemovesWhatAKilledOneLeft) {
  const std::string table = source("GetTrMnuNew").file;
  const fs::path folder = (tree_ / table).parent_path();
  const std::string leaf = "." + fs::path(table).filename().string();
  const std::string marked = leaf + ".packtool-new.";
  const std::vector<std::string> left = {marked + "Ab12Cd", marked + "zZ09xy"};
  for (const std::string& name : left)
    support::write_file(folder / name, "ENTRY(GetTrMnuNew, u\"pool\")\n");
  // a user's own files and other tools' temporaries (rsync's have this very
  // form), near misses of the mark, no table's name, and a folder and a link
  // of the right name
  const std::vector<std::string> kept = {leaf + ".Ab12Cd",
                                         leaf + ".backup",
                                         leaf + ".before",
                                         marked + "Ab12C",
                                         marked + "Ab12Cde",
                                         marked + "Ab-2Cd",
                                         marked + "Ab12Cd.po",
                                         ".nothing.def.packtool-new.Ab12Cd",
                                         fs::path(table).filename().string() +
                                             ".packtool-new.Ab12Cd"};
  for (const std::string& name : kept)
    support::write_file(folder / name, "kept");
  fs::create_directory(folder / (marked + "Folder"));
  fs::create_symlink(tree_ / table, folder / (marked + "LinkTo"));
  // a live writer's temporary, held by a lock of the test's own
  const fs::path live = folder / (marked + "Live00");
  support::write_file(live, "kept");
  const int held = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  // another table linked to a file outside the tree, beside someone's own file
  // of a temporary's name
  const std::string other = source("GetTrMnuFilter").file;
  ASSERT_NE(other, table);
  const fs::path outside = dir_ / "outside" / fs::path(other).filename();
  fs::create_directories(outside.parent_path());
  fs::rename(tree_ / other, outside);
  fs::create_symlink(outside, tree_ / other);
  const fs::path someones =
      outside.parent_path() / ("." + outside.filename().string() + ".packtool-new.Zq12ab");
  support::write_file(someones, "kept");

  const auto named = [&] {
    std::vector<std::string> lines;
    for (const std::string& line : lines_of(tool({"check", tree_.string()}).out))
      if (line.find("temporary") != line.npos)
        lines.push_back(line);
    return lines;
  };
  const Outcome checked = tool({"check", tree_.string()});
  EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
  std::vector<std::string> expected;
  for (const std::string& name : left)
    expected.push_back("catalogue/" + name +
                       ": a temporary table left by an import that was killed; the next import "
                       "removes it");
  EXPECT_EQ(named(), expected);

  support::write_file(dir_ / "edited.po",
                      with_msgstr(exported(), "GetTrMnuNew", "Uue pildi tegemine"));
  std::string removals;
  for (const std::string& name : left)
    removals += "catalogue/" + name +
                ": would be removed, a temporary table left by an import "
                "that was killed\n";
  const Outcome dry = tool({"import", "--dry-run", (dir_ / "edited.po").string(), tree_.string()});
  EXPECT_EQ(dry.status, 0) << dry.out << dry.err;
  EXPECT_NE(dry.out.find(removals), dry.out.npos) << dry.out;
  for (const std::string& name : left)
    EXPECT_TRUE(fs::exists(folder / name)) << name << ": removed by a dry run";

  const Outcome r = tool({"import", (dir_ / "edited.po").string(), tree_.string()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  std::string said;
  for (const std::string& name : left)
    said +=
        "catalogue/" + name + ": removed, a temporary table left by an import that was killed\n";
  EXPECT_EQ(r.out, said + "1 text changed in 1 table, 0 left alone, no findings\n");
  for (const std::string& name : left)
    EXPECT_FALSE(fs::exists(folder / name)) << name;
  for (const std::string& name : kept)
    EXPECT_EQ(support::read_file(folder / name), "kept") << name;
  EXPECT_TRUE(fs::is_directory(folder / (marked + "Folder")));
  EXPECT_TRUE(fs::is_symlink(folder / (marked + "LinkTo")));
  EXPECT_EQ(support::read_file(live), "kept") << "a live writer's temporary was removed";
  EXPECT_EQ(support::read_file(someones), "kept") << "a file outside the tree was removed";
  EXPECT_EQ(named(), std::vector<std::string>{});
  ::close(held);
}

// An import killed at any write into the tree or its output, at any fsync
// and any rename leaves every table old or new, and the next one completes
// and leaves no file behind.
TEST_F(PoAndFiles, AnImportKilledAtAnyStepLeavesNothingForEver) {
  if (support::run({"strace", "-V"}).status != 0)
    GTEST_SKIP() << "strace is not installed";
  const catalogue::SourceEntry small = source("GetTrLblRadius"), large = source("GetTrMnuBlurMore");
  ASSERT_NE(small.file, large.file);
  support::write_file(dir_ / "edited.po",
                      only(exported(), {{"GetTrMnuBlurMore", "Tugevam udustamine"},
                                        {"GetTrLblRadius", "Ringi raadius"}}));
  const fs::path log = dir_ / "strace.log";
  // the import under strace, `inject` given; a leak check would trace the
  // process itself, which strace already does. A run that injects nothing
  // stops at the calls traced alone (a seccomp filter), not at each of the
  // dictionary's reads; the filter follows forks, of which the import makes
  // none, and marks each line with the pid. strace injects no signal through
  // it.
  const auto traced = [&](const std::vector<std::string>& inject) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::vector<std::string> command = {"env",
                                        "ASAN_OPTIONS=" + std::string(asan ? asan : "") +
                                            ":detect_leaks=0",
                                        "strace",
                                        "-qq",
                                        "-y",
                                        "-o",
                                        log,
                                        "-e",
                                        "trace=write,fsync,rename"};
    if (inject.empty())
      command.insert(command.begin() + 3, {"-f", "--seccomp-bpf"});
    command.insert(command.end(), inject.begin(), inject.end());
    command.insert(command.end(),
                   {ZEVIK_PACKTOOL, "import", (dir_ / "edited.po").string(), tree_.string()});
    return support::run(command);
  };
  const std::map<std::string, std::string> before = support::tree_contents(tree_);
  ASSERT_EQ(traced({}).status, 0);
  const std::map<std::string, std::string> after = support::tree_contents(tree_);
  ASSERT_NE(before.at(small.file), after.at(small.file));
  ASSERT_NE(before.at(large.file), after.at(large.file));

  // each call to kill at: its name and its count among calls of that name;
  // writes only into the tree or standard output (a sanitizer writes too)
  std::vector<std::pair<std::string, int>> steps;
  std::map<std::string, int> seen;
  for (std::string line : lines_of(support::read_file(log))) {
    line.erase(0, std::min(line.find_first_not_of(' ', line.find_first_not_of("0123456789")),
                           line.size()));
    const std::string call = line.substr(0, line.find('('));
    const int n = ++seen[call];
    if (call != "write" || line.starts_with("write(1<") ||
        line.find(tree_.string()) < line.find(','))
      steps.emplace_back(call, n);
  }
  // the memory file, two tables, the summary; two of fsync and rename each
  ASSERT_GE(steps.size(), 7u) << support::read_file(log);

  for (const auto& [call, n] : steps) {
    const std::string step = call + ' ' + std::to_string(n);
    for (const std::string& file : {small.file, large.file})
      support::write_file(tree_ / file, before.at(file));
    const Outcome r =
        traced({"-e", "inject=" + call + ":signal=SIGKILL:when=" + std::to_string(n)});
    ASSERT_EQ(r.signal, SIGKILL) << step << ": " << r.out << r.err;
    for (const auto& [file, bytes] : support::tree_contents(tree_)) {
      if (file.starts_with("catalogue/."))
        continue;
      EXPECT_TRUE(bytes == before.at(file) || bytes == after.at(file))
          << file << " is neither old nor new, killed at " << step;
    }
    const Outcome again = traced({});
    EXPECT_EQ(again.status, 0) << step << ": " << again.out << again.err;
    EXPECT_EQ(support::tree_contents(tree_), after) << "killed at " << step;
  }
}

// Every failed write is status 2 in one line, and what stood there stays.
TEST_F(PoAndFiles, AFailedExportLeavesNoCutFile) {
  const fs::path out = dir_ / "small.po";
  const fs::path devices = dir_ / "devices";
  fs::create_directories(devices);
  const fs::path full = support::own_device(devices, "full"),
                 null = support::own_device(devices, "null");
  if (full.empty() || null.empty())
    GTEST_SKIP() << "cannot make a device of the test's own (not root, or a nodev folder)";
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string limits, says;
  } kFailures[] = {
      {"a full device",
       {"-o", full.string()},
       "",
       "cannot write " + full.string() + ": No space left on device"},
      {"a full disk", {"-o", out.string()}, "ulimit -f 100;", "cannot write"},
      // libgettextpo's own writes fail unseen; the device would take a cut file
      {"a full disk under a device",
       {"-o", null.string()},
       "ulimit -f 100;",
       "cannot write the PO file: libgettextpo wrote it short"},
      {"a folder", {"-o", dir_.string()}, "", "it is a directory"},
      // as deep as the kernel follows links, and no deeper
      {"a chain of 41 links",
       {"-o", (dir_ / "link41").string()},
       "",
       "cannot write " + (dir_ / "link41").string() + ": its symbolic links form a loop"},
  };
  for (int i = 1; i <= 41; ++i)
    fs::create_symlink(i == 1 ? out : dir_ / ("link" + std::to_string(i - 1)),
                       dir_ / ("link" + std::to_string(i)));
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
                                      {.cwd = {}, .shell = {}, .out = full, .deadline = {}});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_TRUE(fs::is_character_file(full) && fs::is_character_file(null));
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
  // sh counts 512-byte blocks: a limit that the small table's rewrite keeps within
  const std::uintmax_t blocks = fs::file_size(tree_ / small.file) / 512 + 2;
  ASSERT_GT(fs::file_size(tree_ / large.file), blocks * 512);
  const auto before = support::tree_contents(tree_);
  support::write_file(dir_ / "edited.po",
                      only(exported(), {{"GetTrMnuBlurMore", "Tugevam udustamine"},
                                        {"GetTrLblRadius", "Ringi raadius"}}));
  const Outcome r = tool({"import", (dir_ / "edited.po").string(), tree_.string()}, "",
                         "ulimit -f " + std::to_string(blocks) + ";");
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_NE(r.err.find("cannot write " + (tree_ / large.file).string() + ": File too large"),
            r.err.npos)
      << r.err;
  EXPECT_EQ(support::tree_contents(tree_), before);
  EXPECT_EQ(leftovers(tree_ / "catalogue"), std::vector<std::string>{});
}

// A rename that fails after another succeeded puts that one back, and says
// so; where it cannot be put back, the error names the table that holds the
// new texts. Never half an import reported as a plain failure.
TEST_F(PoAndFiles, ARenameThatFailsAfterAnotherIsPutBackOrNamed) {
  if (support::run({"strace", "-V"}).status != 0)
    GTEST_SKIP() << "strace is not installed";
  const catalogue::SourceEntry small = source("GetTrLblRadius"), large = source("GetTrMnuBlurMore");
  ASSERT_LT(small.file, large.file); // renamed in this order
  support::write_file(dir_ / "edited.po",
                      only(exported(), {{"GetTrMnuBlurMore", "Tugevam udustamine"},
                                        {"GetTrLblRadius", "Ringi raadius"}}));
  const auto before = support::tree_contents(tree_);
  const struct {
    const char* when; // of the renames, which fail
    bool put_back;
  } kCases[] = {{"2", true}, {"2+", false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string("renames failing: ") + c.when);
    for (const auto& [file, bytes] : before)
      support::write_file(tree_ / file, bytes);
    const char* asan = std::getenv("ASAN_OPTIONS");
    const Outcome r = support::run(
        {"env", "ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":detect_leaks=0", "strace",
         "-qq", "-f", "--seccomp-bpf", "-o", (dir_ / "strace.log").string(), "-e", "trace=rename",
         "-e", std::string("inject=rename:error=EIO:when=") + c.when, ZEVIK_PACKTOOL, "import",
         (dir_ / "edited.po").string(), tree_.string()});
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_EQ(r.out, "");
    const std::string failed =
        "packtool: cannot replace " + (tree_ / large.file).string() + ": Input/output error; ";
    const auto after = support::tree_contents(tree_);
    if (c.put_back) {
      EXPECT_EQ(r.err, failed + small.file +
                           ", already renamed in, put back as it was: nothing was imported\n");
      EXPECT_EQ(after, before);
    } else {
      EXPECT_EQ(r.err, failed +
                           "half imported: these tables hold the new texts and could not be put "
                           "back: " +
                           small.file + "; every other table is as it was\n");
      EXPECT_NE(after.at(small.file), before.at(small.file));
      EXPECT_EQ(after.at(large.file), before.at(large.file));
    }
    EXPECT_EQ(leftovers(tree_ / "catalogue"), std::vector<std::string>{});
  }
}

// A dry run on a tree it cannot write says so, and exits as the import would.
TEST_F(PoAndFiles, ADryRunOnATreeThatCannotBeWrittenFailsAsTheImport) {
  support::write_file(dir_ / "edited.po",
                      with_msgstr(exported(), "GetTrMnuNew", "Uue pildi tegemine"));
  const std::string folder = (tree_ / source("GetTrMnuNew").file).parent_path().string();
  // read-only for the tool: a read-only mount of its own where the test is
  // root (who writes into any folder), else the folder's mode
  std::vector<std::string> prefix;
  if (::geteuid() == 0) {
    if (support::run({"unshare", "--mount", "--map-root-user", "true"}).status != 0)
      GTEST_SKIP() << "root, and no mount namespace to make a read-only tree in";
    prefix = {"unshare", "--mount", "--map-root-user",
              "sh",      "-c",      "mount --bind -r \"$0\" \"$0\" && exec \"$@\"",
              folder};
  } else {
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  }
  const auto run = [&](bool dry) {
    std::vector<std::string> command = prefix;
    command.insert(command.end(), {"env", "-u", "SOURCE_DATE_EPOCH", ZEVIK_PACKTOOL, "import"});
    if (dry)
      command.push_back("--dry-run");
    command.insert(command.end(), {(dir_ / "edited.po").string(), tree_.string()});
    return support::run(command);
  };
  const Outcome dry = run(true), real = run(false);
  ::chmod(folder.c_str(), 0755);
  EXPECT_EQ(real.status, 2) << real.out << real.err;
  EXPECT_EQ(dry.status, 2) << dry.out << dry.err;
  EXPECT_EQ(dry.out, "");
  const std::string says =
      "packtool: cannot write beside " + (tree_ / source("GetTrMnuNew").file).string() + ": ";
  EXPECT_TRUE(dry.err.starts_with(says)) << dry.err;
  EXPECT_TRUE(real.err.starts_with(says)) << real.err;
  EXPECT_EQ(lines_of(dry.err).size(), 1u) << dry.err;
}

// A dry run reads as any reader does: beside another reader of the tree, at
// once, never waiting as for an import.
TEST_F(PoAndFiles, ADryRunSharesTheTreeWithItsReaders) {
  support::write_file(dir_ / "edited.po",
                      with_msgstr(exported(), "GetTrMnuNew", "Uue pildi tegemine"));
  const int reader = ::open(tree_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(::flock(reader, LOCK_SH), 0);
  // an exclusive hold waits a minute for the reader, then gives up
  const Outcome r =
      support::packtool({"import", "--dry-run", (dir_ / "edited.po").string(), tree_.string()},
                        {.cwd = {}, .shell = {}, .out = {}, .deadline = std::chrono::seconds(120)});
  ::close(reader);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(r.out.ends_with("1 text would change in 1 table, 0 left alone, no findings, nothing "
                              "written (a dry run)\n"))
      << r.out << r.err;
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
