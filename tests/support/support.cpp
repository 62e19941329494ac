// The tests' runner, file reader and findings formatter.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/files.h"
#include "tests/support/findings.h"
#include "tests/support/run.h"

namespace support {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// An empty file and one that cannot be opened both come back as "".
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Keys are paths relative to `root`, so equal trees in two folders give equal maps. Folders leave
// no entry of their own.
std::map<std::string, std::string> tree_contents(const fs::path& root) {
  std::map<std::string, std::string> all;
  for (const auto& f : fs::recursive_directory_iterator(root))
    if (f.is_regular_file())
      all[fs::relative(f.path(), root).string()] = read_file(f.path());
  return all;
}

// A final line feed adds no empty line: "a\nb\n" and "a\nb" both give two lines, and "" gives
// none.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// Returns an empty path when the device cannot be made or does not act as its kind, so callers
// test for that first.
fs::path own_device(const fs::path& folder, const std::string& kind) {
  const fs::path path = folder / ("own_" + kind);
  const unsigned minor = kind == "full" ? 7 : 3;
  if (::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, minor)) != 0)
    return {};
  // proven to act as the kind before a tool is let near it
  const int fd = ::open(path.c_str(), O_WRONLY);
  // A one-byte write succeeds on a null device and fails on a full one, and the comparison accepts
  // just the result that fits `kind`. A device that cannot be opened fails the test too.
  const bool acts = fd >= 0 && (::write(fd, "x", 1) == 1) == (kind == "null");
  if (fd >= 0)
    ::close(fd);
  if (!acts) {
    ::unlink(path.c_str());
    return {};
  }
  return path;
}

const fs::path& scratch() {
  struct Folder {
    fs::path path;
    explicit Folder(fs::path p) : path(std::move(p)) { fs::create_directories(path); }
    ~Folder() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  };
  // Made on the first call and removed when the process exits. The process id in the name keeps
  // test programs that run at the same time apart.
  static const Folder folder(fs::temp_directory_path() /
                             ("pack_tests_" + std::to_string(getpid())));
  return folder.path;
}

// A second call with the same name empties the folder the first one gave out, so folders in use
// together need different names.
fs::path fresh_folder(const std::string& name) {
  const fs::path folder = scratch() / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

std::string finding_lines(std::span<const catalogue::Finding> findings) {
  std::string all;
  for (const catalogue::Finding& f : findings)
    all += catalogue::finding_line(f) + '\n';
  return all;
}

namespace {

struct Child {
  pid_t pid;
  fs::path out, err;
  Clock::time_point start;
};

Child spawn(const std::vector<std::string>& command, const Options& options,
            const std::vector<std::string>& env = {}) {
  static std::atomic<int> serial = 0;
  const fs::path folder = scratch() / ("run_" + std::to_string(serial++));
  fs::create_directories(folder);
  Child child{-1, options.out.empty() ? folder / "stdout" : options.out, folder / "stderr",
              Clock::now()};
  std::vector<std::string> words = command;
  if (options.group_of_its_own)
    words.insert(words.begin(), {"setsid", "--wait"});
  // an ignored signal stays ignored across exec; perl is part of every Debian system
  if (options.ignoring_sigchld)
    words.insert(words.begin(),
                 {"perl", "-e", "$SIG{CHLD} = 'IGNORE'; exec @ARGV or exit 127", "--"});
  if (!options.shell.empty())
    words.insert(words.begin(), {"/bin/sh", "-c", options.shell + " && exec \"$@\"", "sh"});
  std::vector<char*> argv;
  for (std::string& w : words)
    argv.push_back(w.data());
  argv.push_back(nullptr);
  // the child's environment, made here
  std::vector<std::string> environment;
  for (char** e = environ; *e; ++e)
    environment.emplace_back(*e);
  for (const std::string& change : env) {
    const std::string name = change.substr(0, change.find('=')) + '=';
    std::erase_if(environment, [&](const std::string& e) { return e.starts_with(name); });
    if (change.size() >= name.size())
      environment.push_back(change);
  }
  std::vector<char*> envp;
  for (std::string& e : environment)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  // Spawned, not forked: the child shares this process's memory until it
  // runs the program, so a test process that has grown large (a sanitizer's
  // quarantine, a big fixture) pays nothing to copy it for each run.
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  // a group of its own, so a hung run goes with all it started
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  if (!options.cwd.empty())
    posix_spawn_file_actions_addchdir_np(&actions, options.cwd.c_str());
  // standard input a pipe whose writing end this process closes at once:
  // the program reads nothing, and no file of the machine's is opened for it
  int input[2] = {-1, -1};
  if (pipe2(input, O_CLOEXEC) == 0)
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, child.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, child.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  pid_t pid = -1;
  if (input[0] >= 0 &&
      posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data()) == 0)
    child.pid = pid;
  for (const int end : input)
    if (end >= 0)
      close(end);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return child;
}

// Waits for the child without blocking; true once it ended (or was killed
// past the deadline), with `outcome` filled in.
bool ended(Child& child, const Options& options, Outcome& outcome) {
  if (child.pid <= 0) {
    // never started: no pid to wait for, and none to signal (a kill of -1
    // would reach every process the tests may signal)
    outcome.err = "the test could not start the program";
    return true;
  }
  int status = 0;
  pid_t done = waitpid(child.pid, &status, WNOHANG);
  // Asked only while the child still runs, so one that ended late but before this poll is not
  // called hung.
  if (done == 0 && options.deadline.count() > 0 && Clock::now() - child.start > options.deadline) {
    outcome.hung = true;
    kill(-child.pid, SIGKILL);
    // The group does not exist until the child has run setpgid; the kill by pid reaches it before
    // that as well.
    kill(child.pid, SIGKILL);
    done = waitpid(child.pid, &status, 0);
  }
  if (done == 0)
    return false;
  outcome.seconds = std::chrono::duration<double>(Clock::now() - child.start).count();
  // A child killed at the deadline has `hung` set, `signal` SIGKILL and `status` still -1. If
  // waitpid failed, status and signal both keep their defaults.
  if (done > 0 && WIFEXITED(status))
    outcome.status = WEXITSTATUS(status);
  else if (done > 0 && WIFSIGNALED(status))
    outcome.signal = WTERMSIG(status);
  outcome.out = options.out.empty() ? read_file(child.out) : "";
  outcome.err = read_file(child.err);
  // what the child left running in its group goes with it
  kill(-child.pid, SIGKILL);
  // The child has been reaped, so the caller has to drop it and not ask again.
  return true;
}

Outcome run_in(const std::vector<std::string>& command, const Options& options,
               const std::vector<std::string>& env) {
  Outcome outcome;
  Child child = spawn(command, options, env);
  while (!ended(child, options, outcome))
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return outcome;
}

} // namespace

bool ends_within(pid_t pid, std::chrono::seconds bound) {
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0)
    return errno == ESRCH; // gone already
  pollfd exit{fd, POLLIN, 0};
  const bool ended =
      poll(&exit, 1, static_cast<int>(std::chrono::milliseconds(bound).count())) == 1;
  if (!ended)
    ::syscall(SYS_pidfd_send_signal, fd, SIGKILL, nullptr, 0);
  close(fd);
  return ended;
}

Outcome run(const std::vector<std::string>& command, const Options& options) {
  return run_in(command, options, {});
}

Outcome packtool(const std::vector<std::string>& args, const Options& options,
                 const std::vector<std::string>& env) {
  std::vector<std::string> command = {ZEVIK_PACKTOOL};
  command.insert(command.end(), args.begin(), args.end());
  // Changes apply in order, so the unsetting goes first: after the caller's own it would remove a
  // SOURCE_DATE_EPOCH that `env` sets.
  std::vector<std::string> changes = {"SOURCE_DATE_EPOCH"};
  changes.insert(changes.end(), env.begin(), env.end());
  return run_in(command, options, changes);
}

bool export_leaves_links_and_devices_alone(const std::string& source) {
  const fs::path folder = fresh_folder("links_and_devices");
  const fs::path device = own_device(folder, "null"), link = folder / "link";
  if (device.empty())
    return ::geteuid() != 0; // only root could replace the machine's own
  fs::create_symlink(device, link);
  const Outcome r = packtool({"export", source, "-o", link.string()});
  // symlink_status looks at the link itself, where status would follow it and report the device
  // behind.
  return r.status == 0 && fs::is_symlink(fs::symlink_status(link)) &&
         fs::is_character_file(fs::symlink_status(device));
}

std::vector<Outcome> run_all(const std::vector<std::vector<std::string>>& commands,
                             const Options& options, std::size_t at_once) {
  // Sized up front and filled by index, so outcomes stand in the order of `commands`, whichever
  // child ends first. The children inherit the environment unchanged, SOURCE_DATE_EPOCH included.
  // `at_once` has to be 1 or more, since a child starts only while fewer than that run.
  std::vector<Outcome> outcomes(commands.size());
  std::vector<std::pair<Child, std::size_t>> running;
  std::size_t next = 0;
  while (next < commands.size() || !running.empty()) {
    while (next < commands.size() && running.size() < at_once) {
      running.emplace_back(spawn(commands[next], options), next);
      ++next;
    }
    for (auto r = running.begin(); r != running.end();)
      r = ended(r->first, options, outcomes[r->second]) ? running.erase(r) : r + 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return outcomes;
}

} // namespace support
