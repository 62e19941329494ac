// Running the built tools as a translator would from a shell: one runner for
// every test, each child in a process group of its own, with an optional
// deadline past which the group is killed.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace support {

struct Outcome {
  int status = -1; // the exit status, when it exited
  int signal = 0;  // the signal that ended it, when one did
  bool hung = false;
  double seconds = 0; // from start to end, to tell an early end from a timed-out one
  std::string out, err;
};

struct Options {
  std::filesystem::path cwd;        // where it runs; this process's folder when empty
  std::string shell;                // run first in a shell of its own, e.g. "ulimit -v 16000"
  std::filesystem::path out;        // standard output goes here instead of a file of the runner's
  std::chrono::seconds deadline{0}; // killed, with all it started, past this; none when 0
  // started with SIGCHLD ignored, as some daemons and CI runners start programs
  bool ignoring_sigchld = false;
  // run in a session and group of its own, below the runner's group, so that
  // the runner's kill of its group at the end cannot reach what joined the
  // program's group: whether that ended is then the program's doing alone
  bool group_of_its_own = false;
};

// Runs `command` (the program, then its arguments) and keeps its exit status
// and both of its outputs.
Outcome run(const std::vector<std::string>& command, const Options& options = {});

// packtool, the tool under test, with `args`: the one way the tests run it.
// `env` changes its environment, NAME=VALUE setting one, a bare NAME unsetting
// one; SOURCE_DATE_EPOCH is unset first, so that an export is dated by the
// pack whatever shell runs the suite.
Outcome packtool(const std::vector<std::string>& args, const Options& options = {},
                 const std::vector<std::string>& env = {});

// Whether packtool export of `source`, told to write through a link of the
// test's own to a device of the test's own, left the link a link and the
// device a device: the proof a test gives before it names one of the
// machine's own, such as /dev/stdout, which a tool that replaced what it
// was told to write to would turn into a file.
bool export_leaves_links_and_devices_alone(const std::string& source);

// Whether the process `pid`, one the test did not start itself (what a tool
// or a pack started), ends (exits, even if nothing reaps it) within `bound`,
// which only a hang reaches; one still running then is killed. It is held by
// a pidfd from the start: the wait is for its end, not a poll, and no number
// that another process may have taken is signalled.
bool ends_within(pid_t pid, std::chrono::seconds bound);

// Runs every command, `at_once` at a time, each with `options`.
std::vector<Outcome> run_all(const std::vector<std::vector<std::string>>& commands,
                             const Options& options, std::size_t at_once = 8);

} // namespace support
