// Standard output as a Unix tool treats it: a reader that closes it early
// (`packtool dump ... | head`) ends the tool quietly, alike on both platforms.
#pragma once

#include <cstdio>

namespace files {

// A closed reader made an error that writes return, not a signal that ends
// the process unseen: called once, before anything is written.
void hear_closed_readers();

// Whether a write to `stream` that failed with `error` (errno) failed because
// the reader at the other end of its pipe closed it.
bool reader_closed(std::FILE* stream, int error);

} // namespace files
