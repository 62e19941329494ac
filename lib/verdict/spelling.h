// The spelling part of the whole check, one file a platform.
#pragma once

#include <filesystem>
#include <span>
#include <vector>

#include "lib/catalogue/entry.h"
#include "lib/catalogue/finding.h"

namespace verdict {

// Every unknown word of `entries`, with the tree's word list; none where
// the platform has no Hunspell.
std::vector<catalogue::Finding> spelling(const std::filesystem::path& repository,
                                         std::span<const catalogue::Entry> entries);

} // namespace verdict
