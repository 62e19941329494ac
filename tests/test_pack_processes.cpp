// A pack's code runs in a child of packtool; whatever that code starts ends
// with the child, however it hides, and neither outlives the tool nor keeps it
// waiting past its time limit.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "lib/packs/loader.h"
#include "lib/packs/protocol.h"
#include "tests/support/files.h"
#include "tests/support/run.h"

namespace {

namespace fs = std::filesystem;

// Gone, or a zombie that nothing runs in any more.
bool ended(pid_t pid) {
  if (::kill(pid, 0) != 0)
    return true;
  const std::string stat = support::read_file("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  return close != stat.npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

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
    const support::Outcome r =
        support::packtool({"dump", pack.string(), "--time-limit", h.time_limit},
                          {.cwd = {}, .shell = {}, .out = {}, .deadline = std::chrono::seconds(60)},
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
    bool gone = ended(pid);
    for (int i = 0; i < 100 && !gone; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      gone = ended(pid);
    }
    if (!gone)
      ::kill(pid, SIGKILL); // leave none behind
    EXPECT_TRUE(gone) << "process " << pid << ", which the pack started, outlived packtool dump";
  }
}

// A child that sends without end is stopped at a cap, well within its time,
// and named as such.
TEST(PackProcesses, AFloodIsEndedAtTheCap) {
  const fs::path pack = fixture("flood");
  // one byte more than the cap, then the pack waits: a cap raised or not kept
  // lets it run to its limit, far beyond the cap's second or less, and its
  // bytes read as garbage
  const support::Outcome r = support::packtool(
      {"dump", pack.string(), "--time-limit", "30"},
      {.cwd = {}, .shell = {}, .out = {}, .deadline = std::chrono::seconds(60)},
      {"ZEVIK_FLOOD_BYTES=" + std::to_string(packs::most_bytes(packs::loader::host_keys()) + 1)});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_TRUE(r.err.starts_with("packtool: " + pack.string() + ": the pack sent more than "))
      << r.err;
  EXPECT_TRUE(r.err.ends_with(" bytes, more than any pack holds, while GetTrMnuOpen was read\n"))
      << r.err;
  EXPECT_LT(r.seconds, 10);
}

} // namespace
