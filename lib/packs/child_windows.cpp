// The child process on Windows: the tool itself started again with
// kServeArgument, its output a pipe to the parent, in a job that ends with it
// all it started, terminated when its time is up or it sends too much; no
// dialog and no debugger when the pack faults, and no right to end the tool.
#include <windows.h>

#include <aclapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "lib/catalogue/finding.h"
#include "lib/files/files.h"
#include "lib/packs/child.h"
#include "lib/packs/launch.h"
#include "lib/packs/loader.h"

namespace packs {
namespace launch {
namespace {

using catalogue::BadInput;
using Clock = std::chrono::steady_clock;

// The tool's own process open to others only to wait on it and ask its name,
// even to its owner's other processes: a pack cannot end the tool and so
// choose its status. Once, before the first child; where it fails, the job
// and the time limit still hold.
void guard_the_tool() {
  static const bool done = [] {
    constexpr DWORD kLittle = SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION;
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    SID_IDENTIFIER_AUTHORITY creator = SECURITY_CREATOR_SID_AUTHORITY;
    PSID everyone = nullptr, owner = nullptr;
    bool set = false;
    if (AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone) &&
        AllocateAndInitializeSid(&creator, 1, 4 /* OWNER RIGHTS */, 0, 0, 0, 0, 0, 0, 0, &owner)) {
      EXPLICIT_ACCESSW grants[2] = {};
      PSID sids[2] = {everyone, owner};
      for (int i = 0; i < 2; ++i) {
        grants[i].grfAccessPermissions = kLittle;
        grants[i].grfAccessMode = SET_ACCESS;
        grants[i].Trustee.TrusteeForm = TRUSTEE_IS_SID;
        grants[i].Trustee.ptstrName = static_cast<LPWSTR>(sids[i]);
      }
      PACL acl = nullptr;
      if (SetEntriesInAclW(2, grants, nullptr, &acl) == ERROR_SUCCESS) {
        set = SetSecurityInfo(GetCurrentProcess(), SE_KERNEL_OBJECT,
                              DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, acl, nullptr) == ERROR_SUCCESS;
        LocalFree(acl);
      }
    }
    if (owner)
      FreeSid(owner);
    if (everyone)
      FreeSid(everyone);
    return set;
  }();
  (void)done;
}

// The tool's own token with every privilege but the one to traverse folders
// taken away, for the child; null where that cannot be made.
HANDLE unprivileged_token() {
  HANDLE own = nullptr, lesser = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY | TOKEN_QUERY,
                        &own))
    return nullptr;
  if (!CreateRestrictedToken(own, DISABLE_MAX_PRIVILEGE, 0, nullptr, 0, nullptr, 0, nullptr,
                             &lesser))
    lesser = nullptr;
  CloseHandle(own);
  return lesser;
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
      {0x20474343, "a C++ exception"},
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

Ending run_child(const std::string& path, const std::vector<std::string>&, const Limits& limits,
                 std::string& bytes) {
  guard_the_tool();
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 1 << 16))
    throw BadInput("cannot start the pack's reader (Windows error " +
                   std::to_string(GetLastError()) + ")");
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           &inherit, OPEN_EXISTING, 0, nullptr);
  // The child inherits its pipe and NUL alone, never the tool's own standard
  // handles, into which a pack that writes into every handle it finds would
  // put its bytes before the tool's output: an explicit list, and the tool's
  // handles made non-inheritable besides, where the list cannot be had.
  for (const DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE})
    if (const HANDLE own = GetStdHandle(which); own && own != INVALID_HANDLE_VALUE)
      SetHandleInformation(own, HANDLE_FLAG_INHERIT, 0);
  HANDLE inherited[2] = {write_end, nul};
  const DWORD listed = nul != INVALID_HANDLE_VALUE ? 2 : 1;
  SIZE_T list_size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &list_size);
  std::vector<unsigned char> list_bytes(list_size);
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_bytes.data());
  const bool has_list = list_size && InitializeProcThreadAttributeList(list, 1, 0, &list_size);
  const bool handles_listed =
      has_list && UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                            listed * sizeof(HANDLE), nullptr, nullptr);
  STARTUPINFOEXW extended{};
  STARTUPINFOW& startup = extended.StartupInfo;
  startup.cb = handles_listed ? sizeof extended : sizeof startup;
  extended.lpAttributeList = handles_listed ? list : nullptr;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nul;
  startup.hStdOutput = write_end;
  startup.hStdError = nul;
  std::wstring self(32768, L'\0');
  self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
  std::wstring command = command_line_quoted(self) + L" " +
                         files::path_of(kServeArgument).wstring() + L" " +
                         command_line_quoted(files::path_of(path).wstring());
  std::wstring environment = child_environment();
  PROCESS_INFORMATION child{};
  // the child and whatever it starts share one job, ended with it: no process
  // of the pack's outlives the tool, closing the job's last handle ends them too
  const HANDLE job = CreateJobObjectW(nullptr, nullptr);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION job_limits{};
  // and a fault the pack left unhandled, whatever error mode it set, ends
  // its process at once, with no debugger
  job_limits.BasicLimitInformation.LimitFlags =
      JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
  if (job)
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &job_limits, sizeof job_limits);
  const DWORD kHow = CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED |
                     (handles_listed ? EXTENDED_STARTUPINFO_PRESENT : 0);
  // with no privilege (no debug privilege to open the tool past its guard),
  // where the system lets the tool make such a token
  const HANDLE token = unprivileged_token();
  BOOL started =
      token ? CreateProcessAsUserW(token, self.c_str(), command.data(), nullptr, nullptr, TRUE,
                                   kHow, environment.data(), nullptr, &startup, &child)
            : FALSE;
  if (!started)
    started = CreateProcessW(self.c_str(), command.data(), nullptr, nullptr, TRUE, kHow,
                             environment.data(), nullptr, &startup, &child);
  DWORD error = GetLastError();
  if (has_list)
    DeleteProcThreadAttributeList(list);
  if (token)
    CloseHandle(token);
  if (started && (!job || !AssignProcessToJobObject(job, child.hProcess))) {
    error = GetLastError();
    TerminateProcess(child.hProcess, 1);
    WaitForSingleObject(child.hProcess, 2000);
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

  const auto deadline = Clock::now() + limits.time;
  Ending ending;
  for (;;) {
    // on every turn, however much arrives
    if (Clock::now() > deadline) {
      ending.timed_out = true;
      break;
    }
    DWORD available = 0;
    if (!PeekNamedPipe(read_end, nullptr, 0, nullptr, &available, nullptr))
      break; // the child's end is closed
    if (available) {
      const std::size_t room = limits.bytes + 1 - std::min(bytes.size(), limits.bytes);
      std::string chunk(std::min<std::size_t>({available, 1 << 16, room}), '\0');
      DWORD got = 0;
      if (!ReadFile(read_end, chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr))
        break;
      bytes.append(chunk.data(), got);
      if (bytes.size() > limits.bytes) {
        ending.flooded = true;
        break;
      }
      continue;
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
  bool ended =
      !ending.timed_out && !ending.flooded &&
      WaitForSingleObject(child.hProcess, static_cast<DWORD>(std::max<long long>(left, 0))) ==
          WAIT_OBJECT_0;
  if (!ended) {
    ending.timed_out = !ending.flooded;
    TerminateJobObject(job, 1);
    ended = WaitForSingleObject(child.hProcess, 2000) == WAIT_OBJECT_0;
  }
  // once the wait saw the process end, its code is its status, 259 too
  DWORD code = 0;
  GetExitCodeProcess(child.hProcess, &code);
  CloseHandle(child.hProcess);
  // whatever the pack started ends with the job
  TerminateJobObject(job, 1);
  CloseHandle(job);
  ending.unended = !ended;
  if (!ended)
    ending.how = "the pack's reader could not be ended";
  else if (code != 0 && !ending.timed_out && !ending.flooded)
    ending.how = what_ended(code);
  return ending;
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

// First of all handlers, and one the pack cannot name to remove: a fault of
// the machine's (not a C++ exception, which the reader catches) ends the child
// at once, whatever error mode or filter the pack set since.
LONG WINAPI end_at_a_fault(EXCEPTION_POINTERS* fault) {
  const DWORD code = fault->ExceptionRecord->ExceptionCode;
  if (code >= 0xC0000000 || code == 0x80000002 || code == 0x80000003)
    TerminateProcess(GetCurrentProcess(), code);
  return EXCEPTION_CONTINUE_SEARCH;
}

} // namespace

void quiet_child() {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter(end_quietly);
  AddVectoredExceptionHandler(1, end_at_a_fault);
}

int serve_as_child(const std::string& path) {
  quiet_child();
  try {
    loader::checked_exports(path);
    serve(path, loader::host_keys());
  } catch (const std::exception& e) {
    send_load_failed(e.what());
  }
  return 0;
}

} // namespace packs
