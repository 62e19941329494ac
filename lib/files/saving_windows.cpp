// On Windows a saved file is written whole or not at all: into a file of its
// own beside the target, flushed, then moved over it, so a reader or a full
// disk never leaves a cut page; a device (NUL, CON) or a pipe is written into
// as it is. Names are wide, bytes binary: the bytes are those of the Linux tool.
#include <windows.h>

#include <string>

#include "lib/files/files.h"
#include "lib/files/saving.h"

namespace files {
namespace {

bool write_all(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD part = bytes.size() > (1u << 30) ? (1u << 30) : DWORD(bytes.size());
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), part, &written, nullptr) || written == 0)
      return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// What stands at `path` when it is no file on disk: a device or a pipe.
HANDLE open_device(const std::filesystem::path& path) {
  const HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return h;
  if (GetFileType(h) != FILE_TYPE_DISK)
    return h;
  CloseHandle(h);
  return INVALID_HANDLE_VALUE;
}

} // namespace

void save(const std::filesystem::path& path, std::string_view bytes, const std::string& shown) {
  if (const HANDLE device = open_device(path); device != INVALID_HANDLE_VALUE) {
    const bool written = write_all(device, bytes);
    CloseHandle(device);
    if (!written)
      throw WriteError("cannot write " + shown);
    return;
  }
  const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
  std::filesystem::path temp;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (unsigned n = 0; file == INVALID_HANDLE_VALUE && n < 100; ++n) {
    temp = folder / (L"." + path.filename().wstring() + L".packtool-output." +
                     std::to_wstring(GetCurrentProcessId()) + L"." + std::to_wstring(n));
    file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
      break;
  }
  if (file == INVALID_HANDLE_VALUE)
    throw WriteError("cannot write " + shown);
  const bool written = write_all(file, bytes) && FlushFileBuffers(file);
  const bool closed = CloseHandle(file);
  if (!written || !closed ||
      !MoveFileExW(temp.c_str(), path.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(temp.c_str());
    throw WriteError("cannot write " + shown + (written ? "" : ": the disk may be full"));
  }
}

} // namespace files
