// No spelling where there is no Hunspell: the Windows tool says so instead.
#include "lib/verdict/spelling.h"
#include "lib/verdict/verdict.h"

namespace verdict {

bool spells() { return false; }

std::vector<catalogue::Finding> spelling(const std::filesystem::path&,
                                         std::span<const catalogue::Entry>) {
  return {};
}

} // namespace verdict
