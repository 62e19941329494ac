/*
 * Runs a pack in a child process and collects its texts over a pipe, so that a crash or a hang of
 * the pack ends the child and not the tool. texts_from_child has run_child start the child, gather
 * its raw bytes and wait for its end; only then does Answer parse them against the keys asked for.
 * On Windows the child is this same program started anew with kServeArgument; elsewhere it is a
 * fork that calls serve. The child reports through the send functions, and Answer accepts one
 * order: loaded, a text for each key as asked, done; or a load failure in place of all that.
 */
#include "tools/packtool/child.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>

#include "tools/packtool/library.h" // BadInput

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace packtool {
namespace {

// Frames, little-endian: 'L' the pack is loaded; 'F' u32 n, n bytes: it
// could not be loaded, and why; 'T' u16 n, the key's n bytes, u32 length (or
// kNone), length UTF-16 units: one key's text; 'D' every key sent.
constexpr std::uint32_t kNone = 0xFFFFFFFF;
// Shared by both sides: send_load_failed cuts its message to this size and Answer refuses a longer
// one, so the two must change together.
constexpr std::size_t kMaxMessage = 4096;

// ---- the child's side -------------------------------------------------------

#if defined(_WIN32)
void send(const void* data, std::size_t size) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  const char* at = static_cast<const char*>(data);
  // One write may take only part of the data, so the loop goes on from where the last one stopped.
  while (size) {
    DWORD written = 0;
    if (!WriteFile(out, at, static_cast<DWORD>(size), &written, nullptr) || written == 0)
      ExitProcess(3); // the parent is gone
    at += written;
    size -= written;
  }
}
#else
// The pipe's write end, set by run_child in the forked child. Standard output goes to /dev/null
// there, so whatever the pack prints cannot mix with the frames.
int child_out = -1;

void send(const void* data, std::size_t size) {
  const char* at = static_cast<const char*>(data);
  while (size) {
    const ssize_t written = write(child_out, at, size);
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      _exit(3); // the parent is gone
    at += written;
    size -= static_cast<std::size_t>(written);
  }
}
#endif

// Appends the value's bytes as they lie in memory. T alone fixes the field's width, which is why
// callers cast to the 2 or 4 bytes that the parser takes.
template <typename T> void put(std::string& frame, T value) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  frame.append(bytes, sizeof(T));
}

// ---- the parent's side ------------------------------------------------------

// The frames read so far, checked against the keys asked for.
class Answer {
public:
  // Keeps a reference, so the keys must outlive the Answer.
  explicit Answer(const std::vector<std::string>& keys) : keys_(keys) {}

  // Takes every whole frame in `bytes`; false on anything but a frame expected next.
  bool parse(const std::string& bytes) {
    std::size_t at = 0;
    // Copies n bytes and moves on, or moves nothing when fewer are left. As `at` never passes the
    // end, the subtraction cannot wrap.
    const auto take = [&](void* into, std::size_t n) {
      if (bytes.size() - at < n)
        return false;
      std::memcpy(into, bytes.data() + at, n);
      at += n;
      return true;
    };
    while (at < bytes.size()) {
      char type = 0;
      take(&type, 1);
      if (type == 'L' && !loaded) {
        loaded = true;
      } else if (type == 'F' && !loaded && !failure) {
        std::uint32_t n = 0;
        if (!take(&n, 4) || n > kMaxMessage)
          return garbage("a message too long");
        std::string message(n, '\0');
        if (!take(message.data(), n))
          return true; // cut short: the child's end says why
        failure = std::move(message);
      } else if (type == 'T' && loaded && !done && next_ < keys_.size()) {
        std::uint16_t n = 0;
        std::uint32_t length = 0;
        std::string key;
        if (!take(&n, 2))
          return true;
        key.resize(n);
        if (!take(key.data(), n) || !take(&length, 4))
          return true;
        // Texts must come in the order asked, without gaps: next_ is the one key that may follow.
        if (key != keys_[next_])
          return garbage("key " + printable(key) + " where " + keys_[next_] + " was asked for");
        // Checked before the string is made, so a wild length from the pack's process cannot cause
        // a huge allocation.
        if (length != kNone && length > kMaxUnits)
          return garbage("a text of " + std::to_string(length) + " units");
        // A key without a text gets no entry in texts but still counts as answered; a length of 0
        // gives an entry with an empty text.
        if (length != kNone) {
          std::u16string text(length, u'\0');
          if (!take(text.data(), 2 * std::size_t{length}))
            return true;
          texts.emplace(key, std::move(text));
        }
        // Reached only once the frame is whole, so after a cut-off one reading() still names the
        // key that was in progress.
        ++next_;
      } else if (type == 'D' && loaded && next_ == keys_.size()) {
        done = true;
      } else {
        return garbage("an unexpected frame");
      }
    }
    // True means that nothing was wrong, not that the answer is complete; `done` tells that.
    return true;
  }

  // What the child was doing when it stopped.
  std::string reading() const {
    if (!loaded)
      return "the pack was loaded";
    if (next_ < keys_.size())
      return keys_[next_] + " was read";
    return "the pack was closed";
  }

  bool loaded = false, done = false;
  std::optional<std::string> failure, bad;
  std::map<std::string, std::u16string> texts;

private:
  bool garbage(std::string what) {
    bad = std::move(what);
    return false;
  }
  // The key comes from the pack's process and may hold any bytes: spaces, control and non-ASCII
  // characters become '?', and 64 characters are kept at most.
  static std::string printable(const std::string& s) {
    std::string out;
    for (char c : s)
      out += (c > ' ' && c < 0x7F) ? c : '?';
    return out.substr(0, 64);
  }

  const std::vector<std::string>& keys_;
  std::size_t next_ = 0;
};

using Clock = std::chrono::steady_clock;

#if defined(_WIN32)

std::wstring wide(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).wstring();
}

// One argument as the C runtime splits a command line.
std::wstring command_line_quoted(const std::wstring& arg) {
  // Backslashes are held back until the next character shows what they mean. Before a quote they
  // are doubled and one more escapes it, so 1 becomes 3; at the end they are doubled, so that the
  // closing quote stays a quote; elsewhere they stay as they are.
  std::wstring q = L"\"";
  std::size_t slashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    q.append(c == L'"' ? 2 * slashes + 1 : slashes, L'\\');
    slashes = 0;
    q += c;
  }
  q.append(2 * slashes, L'\\');
  return q + L"\"";
}

// This environment, with Wine's own diagnostics off in the child.
std::wstring child_environment() {
  std::wstring block;
  if (wchar_t* all = GetEnvironmentStringsW()) {
    for (const wchar_t* v = all; *v; v += wcslen(v) + 1)
      if (_wcsnicmp(v, L"WINEDEBUG=", 10) != 0)
        block.append(v).push_back(L'\0');
    FreeEnvironmentStringsW(all);
  }
  block.append(L"WINEDEBUG=-all").push_back(L'\0');
  // Each variable ends in a null, and one more null ends the block.
  block.push_back(L'\0');
  return block;
}

std::string what_ended(DWORD code) {
  static const std::pair<DWORD, const char*> kCodes[] = {
      {0xC0000005, "an access violation"},      {0xC000001D, "an illegal instruction"},
      {0xC0000096, "a privileged instruction"}, {0xC00000FD, "a stack overflow"},
      {0xC0000094, "a division by zero"},       {0x80000003, "a breakpoint"},
      {0xC0000006, "an in-page error"},         {0x80000002, "a misaligned access"},
  };
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(code));
  for (auto [known, name] : kCodes)
    if (code == known)
      return std::string("the pack crashed (") + name + ", " + hex + ")";
  // Other statuses in the range of Windows error exceptions; a smaller one, such as 3, is reported
  // as a plain exit status.
  if (code >= 0xC0000000)
    return std::string("the pack crashed (exception ") + hex + ")";
  return "the pack ended its reader with status " + std::to_string(code);
}

std::string run_child(const std::string& path, std::string& bytes, bool& timed_out) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 1 << 16))
    throw BadInput("cannot start the pack's reader (Windows error " +
                   std::to_string(GetLastError()) + ")");
  // The child must inherit the write end alone; the read end stays with the parent.
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           &inherit, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nul;
  startup.hStdOutput = write_end;
  startup.hStdError = nul;
  std::wstring self(32768, L'\0');
  self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
  std::wstring command = command_line_quoted(self) + L" " + wide(kServeArgument) + L" " +
                         command_line_quoted(wide(path));
  std::wstring environment = child_environment();
  PROCESS_INFORMATION child{};
  const BOOL started = CreateProcessW(self.c_str(), command.data(), nullptr, nullptr, TRUE,
                                      CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT,
                                      environment.data(), nullptr, &startup, &child);
  // Read at once, as the CloseHandle calls below may change the last error.
  const DWORD error = GetLastError();
  // While the parent held its own copy of the write end, the pipe would never report that the
  // child had closed it.
  CloseHandle(write_end);
  if (nul != INVALID_HANDLE_VALUE)
    CloseHandle(nul);
  if (!started) {
    CloseHandle(read_end);
    throw BadInput("cannot start the pack's reader (Windows error " + std::to_string(error) + ")");
  }
  CloseHandle(child.hThread);

  const auto deadline = Clock::now() + std::chrono::seconds(kTimeLimitSeconds);
  for (;;) {
    DWORD available = 0;
    // Peeking does not block as ReadFile would, so the loop can get to the deadline while the
    // child is silent.
    if (!PeekNamedPipe(read_end, nullptr, 0, nullptr, &available, nullptr))
      break; // the child's end is closed
    if (available) {
      std::string chunk(available, '\0');
      DWORD got = 0;
      if (!ReadFile(read_end, chunk.data(), available, &got, nullptr))
        break;
      bytes.append(chunk.data(), got);
      continue;
    }
    if (Clock::now() > deadline) {
      timed_out = true;
      TerminateProcess(child.hProcess, 1);
      break;
    }
    // Also the pause between two peeks, 2 ms at most.
    if (WaitForSingleObject(child.hProcess, 2) == WAIT_OBJECT_0) {
      // the last bytes may still be in the pipe
      DWORD rest = 0;
      if (!PeekNamedPipe(read_end, nullptr, 0, nullptr, &rest, nullptr) || rest == 0)
        break;
    }
  }
  CloseHandle(read_end);
  // a pack may close the pipe and run on: the time limit holds here too
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  // Past the deadline `left` is negative, and as a DWORD it would become a very long wait; hence
  // the floor of 0.
  if (WaitForSingleObject(child.hProcess, static_cast<DWORD>(std::max<long long>(left, 0))) !=
      WAIT_OBJECT_0) {
    timed_out = true;
    TerminateProcess(child.hProcess, 1);
    // Termination is not immediate; the exit code is final only after this wait.
    WaitForSingleObject(child.hProcess, INFINITE);
  }
  DWORD code = 0;
  GetExitCodeProcess(child.hProcess, &code);
  CloseHandle(child.hProcess);
  return code == 0 ? "" : what_ended(code);
}

// Ends the process with the exception's code as its exit status, which is how what_ended in the
// parent can name the crash.
LONG WINAPI end_quietly(EXCEPTION_POINTERS* fault) {
  // before Wine or Windows would start a debugger or show a dialog
  TerminateProcess(GetCurrentProcess(), fault->ExceptionRecord->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}

#else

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

std::string run_child(const std::string& path, const std::vector<std::string>& keys,
                      std::string& bytes, bool& timed_out) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0)
    throw BadInput(std::string("cannot start the pack's reader: ") + std::strerror(errno));
  std::fflush(nullptr); // nothing buffered is written twice
  const pid_t pid = fork();
  if (pid < 0) {
    // Saved before close can overwrite errno.
    const int error = errno;
    close(ends[0]);
    close(ends[1]);
    throw BadInput(std::string("cannot start the pack's reader: ") + std::strerror(error));
  }
  if (pid == 0) {
    // Forked before the pack is opened, so even the loader's faults are the child's.
    close(ends[0]);
    child_out = ends[1];
    const int null = open("/dev/null", O_RDWR);
    for (int fd : {0, 1, 2})
      dup2(null, fd);
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    serve(path, keys);
    // Leaves without the exit handlers copied from the parent, and never returns into the parent's
    // code.
    _exit(0);
  }
  close(ends[1]);
  const auto deadline = Clock::now() + std::chrono::seconds(kTimeLimitSeconds);
  for (;;) {
    // Worked out anew each round, so interrupted polls and small reads do not extend the limit.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    pollfd wait{ends[0], POLLIN, 0};
    const int ready = poll(&wait, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready <= 0)
      continue;
    char chunk[1 << 16];
    const ssize_t got = read(ends[0], chunk, sizeof chunk);
    if (got < 0 && errno == EINTR)
      continue;
    // 0 means that every write end is closed, -1 that the read failed.
    if (got <= 0)
      break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  close(ends[0]);
  // a pack may close the pipe and run on: the time limit holds here too
  int status = 0;
  for (;;) {
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == pid || (ended < 0 && errno != EINTR))
      break;
    if (Clock::now() > deadline) {
      timed_out = true;
      kill(pid, SIGKILL);
      // Reaps the killed child, so that no zombie stays behind.
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    usleep(1000);
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "" : what_ended(status);
}

#endif

} // namespace

void send_loaded() { send("L", 1); }

void send_load_failed(const std::string& message) {
  std::string frame = "F";
  const std::string cut = message.substr(0, kMaxMessage);
  put(frame, static_cast<std::uint32_t>(cut.size()));
  send((frame + cut).data(), frame.size() + cut.size());
}

void send_text(const std::string& key, const char16_t* units, std::uint32_t length) {
  std::string frame = "T";
  put(frame, static_cast<std::uint16_t>(key.size()));
  frame += key;
  put(frame, units ? length : kNone);
  // Null units mean that the key has no text: kNone goes out as the length, and no units follow.
  if (units)
    frame.append(reinterpret_cast<const char*>(units), 2 * std::size_t{length});
  send(frame.data(), frame.size());
}

void send_done() { send("D", 1); }

std::map<std::string, std::u16string> texts_from_child(const std::string& path,
                                                       const std::vector<std::string>& keys) {
  std::string bytes;
  bool timed_out = false;
#if defined(_WIN32)
  const std::string ended = run_child(path, bytes, timed_out);
#else
  const std::string ended = run_child(path, keys, bytes, timed_out);
#endif
  Answer answer(keys);
  const bool sound = answer.parse(bytes);
  const std::string at = path + ": ";
  // The order of these checks matters. A child killed at the time limit also has a failing status,
  // so the hang is tested before the crash; a load failure is believed only from a child that
  // ended cleanly.
  if (!sound)
    throw BadInput(at + "the pack sent garbage (" + *answer.bad + ") while " + answer.reading());
  if (timed_out)
    throw BadInput(at + "the pack hung (no answer within " + std::to_string(kTimeLimitSeconds) +
                   " s) while " + answer.reading());
  if (answer.failure && ended.empty())
    throw BadInput("cannot load " + path + ": " + *answer.failure);
  if (!ended.empty())
    throw BadInput(at + ended + " while " + answer.reading());
  // A pack that calls exit(0) itself leaves a clean status and sound frames; only the missing 'D'
  // gives it away.
  if (!answer.done)
    throw BadInput(at + "the pack ended its reader early while " + answer.reading());
  return std::move(answer.texts);
}

#if defined(_WIN32)
// For the child process: turns off Windows' error dialogs, which would hold it until someone
// answered, and installs end_quietly.
void quiet_child() {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter(end_quietly);
}
#endif

} // namespace packtool
