// The spelling checked with Hunspell.
#include "lib/spell/spell.h"
#include "lib/verdict/spelling.h"
#include "lib/verdict/verdict.h"

namespace verdict {

bool spells() { return true; }

std::vector<catalogue::Finding> spelling(const std::filesystem::path& repository,
                                         std::span<const catalogue::Entry> entries) {
  try {
    return spell::check_spelling(repository, entries);
  } catch (const spell::BadInput& e) {
    // Callers are promised catalogue::BadInput, so the speller's own exception type is turned into
    // it here, with its message kept; other exceptions pass through unchanged.
    throw catalogue::BadInput(e.what());
  }
}

} // namespace verdict
