// The child process on Linux: forked before the pack is opened, its output a
// pipe to the parent. The tool is a child subreaper, so whatever the pack
// starts, however it hides (another process group, another session, its
// parent gone), stays the tool's descendant; all of them are ended with
// SIGKILL and reaped once the child has ended or its time is up. The child
// is held by a pidfd where the kernel has them, and no number is signalled
// once the process it named may have been reaped: SIGCHLD is set to its
// default first, so the kernel reaps no child of the tool's by itself.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "lib/catalogue/finding.h"
#include "lib/files/replacing.h"
#include "lib/packs/child.h"
#include "lib/packs/launch.h"

namespace packs::launch {
namespace {

using catalogue::BadInput;
using Clock = std::chrono::steady_clock;

// How long ending and reaping the processes may take, past the time limit.
constexpr auto kGrace = std::chrono::seconds(2);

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

// This process's children now, from /proc: the pack's child, and whatever
// came back to the subreaper when its parent ended.
std::vector<pid_t> children() {
  std::vector<pid_t> found;
  const pid_t self = getpid();
  DIR* all = opendir("/proc");
  if (!all)
    return found;
  while (const dirent* e = readdir(all)) {
    char* end = nullptr;
    const long pid = std::strtol(e->d_name, &end, 10);
    if (pid <= 0 || *end)
      continue;
    char name[64];
    std::snprintf(name, sizeof name, "/proc/%ld/stat", pid);
    const int fd = open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
      continue;
    char stat[512];
    const ssize_t got = read(fd, stat, sizeof stat - 1);
    close(fd);
    if (got <= 0)
      continue;
    stat[got] = '\0';
    // "pid (name) state ppid ...": the name may hold anything, so from its last ')'
    const char* close_paren = std::strrchr(stat, ')');
    long parent = 0;
    char state = 0;
    if (close_paren && std::sscanf(close_paren + 1, " %c %ld", &state, &parent) == 2 &&
        parent == self)
      found.push_back(static_cast<pid_t>(pid));
  }
  closedir(all);
  return found;
}

// The child, by its pidfd where the kernel has them (-1 where it has none),
// and by its number, which stays its own until the tool reaps it.
struct Held {
  pid_t pid;
  int fd;
};

int pidfd_of(pid_t pid) {
#if defined(SYS_pidfd_open)
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

// Whether the child has ended; it is left unreaped.
bool has_ended(const Held& child) {
  siginfo_t info{};
  const int options = WEXITED | WNOHANG | WNOWAIT;
  if (child.fd >= 0)
    return waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(child.fd), &info, options) ==
               0 &&
           info.si_pid == child.pid;
  return waitid(P_PID, static_cast<id_t>(child.pid), &info, options) == 0 &&
         info.si_pid == child.pid;
}

void kill_child(const Held& child) {
#if defined(SYS_pidfd_send_signal)
  if (child.fd >= 0 && ::syscall(SYS_pidfd_send_signal, child.fd, SIGKILL, nullptr, 0) == 0)
    return;
#endif
  kill(child.pid, SIGKILL);
}

// Ends the child and every descendant, and reaps them all, by `until`.
// The child's status, or nothing when it could not be reaped in time. Only
// what is proved the tool's at that moment is signalled: the child and its
// group while the child is unreaped (its number and its group's cannot be
// taken by another), and each unreaped child of the tool's own.
std::optional<int> end_all(const Held& child, Clock::time_point until) {
  std::optional<int> status;
  for (;;) {
    if (!status) {
      kill(-child.pid, SIGKILL);
      kill_child(child); // it may have left its group
    }
    const std::vector<pid_t> left = children();
    for (pid_t other : left)
      if (other != child.pid)
        kill(other, SIGKILL);
    pid_t reaped = 0;
    do {
      int code = 0;
      reaped = waitpid(-1, &code, WNOHANG);
      if (reaped == child.pid)
        status = code;
    } while (reaped > 0 || (reaped < 0 && errno == EINTR));
    if (reaped < 0 && errno == ECHILD)
      return status; // none left
    if (Clock::now() > until)
      return status;
    usleep(1000);
  }
}

} // namespace

Ending run_child(const std::string& path, const std::vector<std::string>& keys,
                 const Limits& limits, std::string& bytes) {
  // whatever the pack starts comes back to the tool when its parent ends
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  // an ignored SIGCHLD, kept across exec from whatever started the tool, would
  // have the kernel reap the child unseen and free its number for another
  struct sigaction reap_ourselves {};
  reap_ourselves.sa_handler = SIG_DFL;
  sigemptyset(&reap_ourselves.sa_mask);
  sigaction(SIGCHLD, &reap_ourselves, nullptr);
  const pid_t tool = getpid();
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
    if (getppid() != tool)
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
  // unreaped until end_all, so the number still names the child here
  const Held child{pid, pidfd_of(pid)};
  const auto ended = [&child] { return has_ended(child); };
  const auto deadline = Clock::now() + limits.time;
  Ending ending;
  std::optional<int> status;
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      ending.timed_out = true;
      break;
    }
    // what the pack started may hold the pipe open after the child has ended
    if (!status && ended())
      status = end_all(child, deadline + kGrace);
    pollfd wait{ends[0], POLLIN, 0};
    const int ready = poll(&wait, 1, static_cast<int>(std::min<long long>(left, 20)));
    if (ready <= 0)
      continue;
    char chunk[1 << 16];
    const std::size_t room = limits.bytes + 1 - std::min(bytes.size(), limits.bytes);
    const ssize_t got = read(ends[0], chunk, std::min(sizeof chunk, room));
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;
    bytes.append(chunk, static_cast<std::size_t>(got));
    if (bytes.size() > limits.bytes) {
      ending.flooded = true;
      break;
    }
    // The child sends a frame a text: a moment's pause lets its frames
    // gather in the pipe, read at once, not each woken for and read alone.
    if (static_cast<std::size_t>(got) < sizeof chunk)
      usleep(1000);
  }
  close(ends[0]);
  // a pack may close the pipe and run on: the time limit holds here too
  while (!status && !ending.timed_out && !ending.flooded && !ended()) {
    if (Clock::now() > deadline)
      ending.timed_out = true;
    else
      usleep(1000);
  }
  if (!status)
    status = end_all(child, std::max(Clock::now(), deadline) + kGrace);
  if (child.fd >= 0)
    close(child.fd);
  if (!status)
    ending.how = "the pack's reader could not be ended";
  else if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
    ending.how = what_ended(*status);
  return ending;
}

void send(std::string_view bytes) {
  if (!files::write_all(child_out, bytes))
    _exit(3); // the parent is gone
}

} // namespace packs::launch
