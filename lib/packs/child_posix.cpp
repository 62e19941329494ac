// The child process on Linux: forked before the pack is opened, its output a
// pipe to the parent, in a process group of its own that is ended with
// SIGKILL once the child has ended or its time is up, with all it started.
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "lib/catalogue/finding.h"
#include "lib/files/replacing.h"
#include "lib/packs/child.h"
#include "lib/packs/launch.h"

namespace packs::launch {
namespace {

using catalogue::BadInput;
using Clock = std::chrono::steady_clock;

int child_out = -1;

std::string what_ended(int status) {
  if (WIFSIGNALED(status)) {
    const char* name = sigabbrev_np(WTERMSIG(status));
    return std::string("the pack crashed (") +
           (name ? "SIG" + std::string(name) : "signal " + std::to_string(WTERMSIG(status))) + ")";
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
    return "the loader gave up on the pack (status 127)";
  return "the pack ended its reader with status " + std::to_string(WEXITSTATUS(status));
}

} // namespace

std::string run_child(const std::string& path, const std::vector<std::string>& keys,
                      std::string& bytes, bool& timed_out) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0)
    throw BadInput(std::string("cannot start the pack's reader: ") + std::strerror(errno));
  std::fflush(nullptr); // nothing buffered is written twice
  const pid_t pid = fork();
  if (pid < 0) {
    const int error = errno;
    close(ends[0]);
    close(ends[1]);
    throw BadInput(std::string("cannot start the pack's reader: ") + std::strerror(error));
  }
  if (pid == 0) {
    // Forked before the pack is opened, so even the loader's faults are the child's.
    setpgid(0, 0);
    // out of the terminal's group, so an interrupt of the tool ends it this way
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() == 1)
      _exit(3);
    close(ends[0]);
    child_out = ends[1];
    const int null = open("/dev/null", O_RDWR);
    for (int fd : {0, 1, 2})
      dup2(null, fd);
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    serve(path, keys);
    _exit(0);
  }
  close(ends[1]);
  setpgid(pid, pid); // as the child does, whichever runs first
  // The group outlives its leader only while a process the pack started
  // lives on; the leader, unreaped, keeps the group's id from being reused.
  const auto end_group = [pid] { kill(-pid, SIGKILL); };
  const auto ended = [pid] {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
  };
  const auto deadline = Clock::now() + std::chrono::seconds(kTimeLimitSeconds);
  bool group_ended = false;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      timed_out = true;
      break;
    }
    // what the pack started may hold the pipe open after the child has ended
    if (!group_ended && ended()) {
      end_group();
      group_ended = true;
    }
    pollfd wait{ends[0], POLLIN, 0};
    const int ready = poll(&wait, 1, static_cast<int>(std::min<long long>(left, 20)));
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready <= 0)
      continue;
    char chunk[1 << 16];
    const ssize_t got = read(ends[0], chunk, sizeof chunk);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  close(ends[0]);
  // a pack may close the pipe and run on: the time limit holds here too
  while (!timed_out && !ended()) {
    if (Clock::now() > deadline)
      timed_out = true;
    else
      usleep(1000);
  }
  end_group();
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "" : what_ended(status);
}

void send(std::string_view bytes) {
  if (!files::write_all(child_out, bytes))
    _exit(3); // the parent is gone
}

} // namespace packs::launch
