// A pack's code runs in a child of packtool; whatever that code starts ends
// with the child, and neither outlives the tool nor keeps it waiting.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/files.h"
#include "tests/support/run.h"

namespace {

// Gone, or a zombie that nothing runs in any more.
bool ended(pid_t pid) {
  if (::kill(pid, 0) != 0)
    return true;
  const std::string stat = support::read_file("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  return close != stat.npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

TEST(PackProcesses, WhatAPackStartsEndsWithTheTool) {
  const std::filesystem::path pid_file = support::scratch() / "forked_pid";
  std::filesystem::remove(pid_file);
  const auto start = std::chrono::steady_clock::now();
  const support::Outcome r = support::packtool({"dump", ZEVIK_FIXTURE_FORK}, {},
                                               {"ZEVIK_FORKED_PID=" + pid_file.string()});
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status << ": " << r.err;
  // the started process held the child's pipe open: it must not hold up the tool
  EXPECT_LT(took, std::chrono::seconds(5));
  const std::string pid_text = support::read_file(pid_file);
  ASSERT_FALSE(pid_text.empty()) << "the fixture started no process";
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

} // namespace
