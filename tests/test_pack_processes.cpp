// A pack's code runs in a child of packtool; whatever that code starts ends
// with the child, however it hides, and neither outlives the tool nor keeps it
// waiting past its time limit.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/packs/loader.h"
#include "lib/packs/protocol.h"
#include "tests/support/files.h"
#include "tests/support/run.h"

namespace {

namespace fs = std::filesystem;

// Whether `pid` ends within a bound that only a hang misses; else it is killed,
// so that none is left behind.
bool ends_soon(pid_t pid) { return support::ends_within(pid, std::chrono::seconds(30)); }

fs::path fixture(const std::string& fault) {
  return fs::path(ZEVIK_FIXTURE_FORK).parent_path().parent_path() / fault / "Zevik11_ET.so";
}

struct Hider {
  const char* fault;
  const char* how;  // what the fixture does
  const char* says; // on standard error, or "" for a read that ends well
  std::string time_limit;
};

TEST(PackProcesses, WhatAPackStartsEndsWithTheToolWithinItsLimit) {
  const Hider hiders[] = {
      {"fork", "forks a process that sleeps", "", "30"},
      {"detach", "forks one that calls setsid, forks again and leaves its child", "", "30"},
      {"regroup", "moves itself into the tool's own process group and waits",
       "the pack hung (no answer within 1 s) while the pack was loaded", "1"},
  };
  for (const Hider& h : hiders) {
    SCOPED_TRACE(std::string(h.fault) + ": the pack " + h.how);
    const fs::path pid_file = support::scratch() / (std::string(h.fault) + "_pid");
    fs::remove(pid_file);
    const fs::path pack = fixture(h.fault);
    const auto start = std::chrono::steady_clock::now();
    // in a group below the runner's, so that only the tool can end what joined its group
    const support::Outcome r =
        support::packtool({"dump", pack.string(), "--time-limit", h.time_limit},
                          {.cwd = {},
                           .shell = {},
                           .out = {},
                           .deadline = std::chrono::seconds(60),
                           .group_of_its_own = true},
                          {"ZEVIK_FORKED_PID=" + pid_file.string()});
    const auto took = std::chrono::steady_clock::now() - start;
    if (*h.says)
      EXPECT_EQ(r.err, "packtool: " + pack.string() + ": " + h.says + "\n");
    else
      EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status << ": " << r.err;
    EXPECT_FALSE(r.hung);
    // at once when the read ends well, not held up to the limit by a process
    // that keeps the child's pipe; else at the limit, the child ended at once,
    // not left to run for ever or for its sleep of 30 s. A sound read takes a
    // second at most, even sanitized on a busy machine of two cores; the
    // bounds sit well above that and far below the faults' times.
    EXPECT_LT(took,
              std::chrono::milliseconds(*h.says ? 1000 * std::stoi(h.time_limit) + 8000 : 10000));
    const std::string pid_text = support::read_file(pid_file);
    ASSERT_FALSE(pid_text.empty()) << "the fixture told no process";
    const pid_t pid = static_cast<pid_t>(std::stol(pid_text));
    const bool gone = ends_soon(pid);
    EXPECT_TRUE(gone) << "process " << pid << ", which the pack started, outlived packtool dump";
  }
}

// The tool killed with SIGKILL while its child runs the pack's code: the
// child goes with it, not left running for ever.
TEST(PackProcesses, TheChildEndsWithAKilledTool) {
  const fs::path pid_file = support::scratch() / "linger_pid";
  fs::remove(pid_file);
  // the tool's shell, once the child has told its pid, kills the tool ($$ is
  // the tool after exec), from a process outside the child's group
  const std::string kill_the_tool =
      "(while [ ! -s '" + pid_file.string() + "' ]; do sleep 0.05; done; kill -9 $$) & :";
  const support::Outcome r = support::packtool(
      {"dump", fixture("linger").string(), "--time-limit", "3600"},
      {.cwd = {}, .shell = kill_the_tool, .out = {}, .deadline = std::chrono::seconds(120)},
      {"ZEVIK_FORKED_PID=" + pid_file.string()});
  EXPECT_EQ(r.signal, SIGKILL) << r.status << ": " << r.err;
  const std::string pid_text = support::read_file(pid_file);
  ASSERT_FALSE(pid_text.empty()) << "the fixture told no process";
  const pid_t pid = static_cast<pid_t>(std::stol(pid_text));
  EXPECT_TRUE(ends_soon(pid)) << "the child " << pid << " outlived the tool's kill";
}

// Started with SIGCHLD ignored (kept across exec), the tool still sees its
// child end and reaps it itself: the sound library reads at once, and no
// number the kernel freed is ever signalled.
TEST(PackProcesses, AParentThatIgnoresSigchldChangesNothing) {
  const support::Options ignoring{.cwd = {},
                                  .shell = {},
                                  .out = {},
                                  .deadline = std::chrono::seconds(60),
                                  .ignoring_sigchld = true};
  const std::vector<std::vector<std::string>> runs = {{"dump", ZEVIK_LIBRARY},
                                                      {"diff", ZEVIK_LIBRARY, ZEVIK_LIBRARY}};
  for (const auto& args : runs) {
    SCOPED_TRACE(args.front());
    const support::Outcome r = support::packtool(args, ignoring);
    EXPECT_EQ(r.status, 0) << r.err;
    // a child unseen ends the read at its limit: "the pack hung"
    EXPECT_EQ(r.err, "");
  }
}

// A child that sends without end is stopped at a cap, well within its time,
// and named as such.
TEST(PackProcesses, AFloodIsEndedAtTheCap) {
  const fs::path pack = fixture("flood");
  // the frames the child sent before GetTrMnuOpen floods: the load, the
  // fixture's one text and a frame for each key it lacks
  const std::vector<std::string> keys = packs::loader::host_keys();
  std::size_t sent = packs::loaded_frame().size();
  for (const std::string& key : keys) {
    if (key == "GetTrMnuOpen")
      break;
    sent += key == "GetTrMnuFile" ? packs::text_frame(key, u"Fail", 4).size()
                                  : packs::text_frame(key, nullptr, 0).size();
  }
  // in all, one byte more than the cap, then the pack waits: a cap raised by
  // as little as a byte lets it run to its limit, and its bytes read as garbage
  const support::Outcome r = support::packtool(
      {"dump", pack.string(), "--time-limit", "30"},
      {.cwd = {}, .shell = {}, .out = {}, .deadline = std::chrono::seconds(60)},
      {"ZEVIK_FLOOD_BYTES=" + std::to_string(packs::most_bytes(keys) + 1 - sent)});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_TRUE(r.err.starts_with("packtool: " + pack.string() + ": the pack sent more than "))
      << r.err;
  EXPECT_TRUE(r.err.ends_with(" bytes, more than any pack holds, while GetTrMnuOpen was read\n"))
      << r.err;
}

} // namespace
