// Replacements' locks on Windows: the Windows tool writes no tables, so no
// replacement of its own is ever live there.
#include "lib/files/temporaries.h"

namespace files {

bool temporaries::held(const std::filesystem::path&) { return false; }

} // namespace files
