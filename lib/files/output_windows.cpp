// A closed reader on Windows: the C runtime turns a write into a pipe whose
// reader has gone (ERROR_NO_DATA) into EINVAL, into a broken one EPIPE; on a
// pipe a write of ours has no other reason to be refused.
#include <windows.h>

#include <cerrno>
#include <io.h>

#include "lib/files/output.h"

namespace files {

void hear_closed_readers() {}

bool reader_closed(std::FILE* stream, int error) {
  if (error != EINVAL && error != EPIPE)
    return false;
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_PIPE;
}

} // namespace files
