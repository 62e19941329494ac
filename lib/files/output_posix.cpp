// A closed reader on Linux: EPIPE, once SIGPIPE no longer ends the process.
#include <cerrno>
#include <csignal>

#include "lib/files/output.h"

namespace files {

void hear_closed_readers() { std::signal(SIGPIPE, SIG_IGN); }

bool reader_closed(std::FILE*, int error) { return error == EPIPE; }

} // namespace files
