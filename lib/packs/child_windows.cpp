// The child process on Windows: the tool itself started again with
// kServeArgument, its output a pipe to the parent, terminated when its time
// is up; no dialog and no debugger when the pack faults.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "lib/catalogue/finding.h"
#include "lib/packs/child.h"
#include "lib/packs/launch.h"

namespace packs {
namespace launch {
namespace {

using catalogue::BadInput;
using Clock = std::chrono::steady_clock;

std::wstring wide(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).wstring();
}

// One argument as the C runtime splits a command line.
std::wstring command_line_quoted(const std::wstring& arg) {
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
  if (code >= 0xC0000000)
    return std::string("the pack crashed (exception ") + hex + ")";
  return "the pack ended its reader with status " + std::to_string(code);
}

} // namespace

std::string run_child(const std::string& path, const std::vector<std::string>&, std::string& bytes,
                      bool& timed_out) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 1 << 16))
    throw BadInput("cannot start the pack's reader (Windows error " +
                   std::to_string(GetLastError()) + ")");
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
  // the child and whatever it starts share one job, ended with it: no process
  // of the pack's outlives the tool, closing the job's last handle ends them too
  const HANDLE job = CreateJobObjectW(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (job)
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
  BOOL started = CreateProcessW(self.c_str(), command.data(), nullptr, nullptr, TRUE,
                                CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED,
                                environment.data(), nullptr, &startup, &child);
  DWORD error = GetLastError();
  if (started && (!job || !AssignProcessToJobObject(job, child.hProcess))) {
    error = GetLastError();
    TerminateProcess(child.hProcess, 1);
    WaitForSingleObject(child.hProcess, INFINITE);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    started = FALSE;
  }
  if (started)
    ResumeThread(child.hThread);
  CloseHandle(write_end);
  if (nul != INVALID_HANDLE_VALUE)
    CloseHandle(nul);
  if (!started) {
    CloseHandle(read_end);
    if (job)
      CloseHandle(job);
    throw BadInput("cannot start the pack's reader (Windows error " + std::to_string(error) + ")");
  }
  CloseHandle(child.hThread);

  const auto deadline = Clock::now() + std::chrono::seconds(kTimeLimitSeconds);
  for (;;) {
    DWORD available = 0;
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
  if (WaitForSingleObject(child.hProcess, static_cast<DWORD>(std::max<long long>(left, 0))) !=
      WAIT_OBJECT_0) {
    timed_out = true;
    TerminateProcess(child.hProcess, 1);
    WaitForSingleObject(child.hProcess, INFINITE);
  }
  DWORD code = 0;
  GetExitCodeProcess(child.hProcess, &code);
  CloseHandle(child.hProcess);
  TerminateJobObject(job, 1);
  CloseHandle(job);
  return code == 0 ? "" : what_ended(code);
}

void send(std::string_view bytes) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  const char* at = bytes.data();
  std::size_t size = bytes.size();
  while (size) {
    DWORD written = 0;
    if (!WriteFile(out, at, static_cast<DWORD>(size), &written, nullptr) || written == 0)
      ExitProcess(3); // the parent is gone
    at += written;
    size -= written;
  }
}

} // namespace launch

namespace {

LONG WINAPI end_quietly(EXCEPTION_POINTERS* fault) {
  // before Wine or Windows would start a debugger or show a dialog
  TerminateProcess(GetCurrentProcess(), fault->ExceptionRecord->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}

} // namespace

void quiet_child() {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter(end_quietly);
}

} // namespace packs
