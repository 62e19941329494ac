// The glossary, docs/terminology.md: each English term of the host and the
// Estonian word the catalogue uses for it. A "host" row's word stands in the
// fixed texts it cites; an "ours" row's word in the pack's own texts, so a text
// changed without its row shows a stale row, as check's finding.
#pragma once

#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "lib/catalogue/entry.h"
#include "lib/catalogue/finding.h"
#include "lib/catalogue/host_texts.h"

namespace glossary {

// Where the glossary is, relative to the repository.
inline constexpr const char* kGlossaryFile = "docs/terminology.md";

// Every row of `repository`'s glossary that the catalogue `entries` (the
// tables as read, or as an import would write them) and the host's texts
// `host` do not bear out, at its line. A tree without a glossary has nothing
// to hold; one that cannot be read is one finding.
std::vector<catalogue::Finding> check(const std::filesystem::path& repository,
                                      std::span<const catalogue::Entry> entries,
                                      const catalogue::HostTexts& host);

// The same, of the glossary `bytes`.
std::vector<catalogue::Finding> check_text(std::string_view bytes,
                                           std::span<const catalogue::Entry> entries,
                                           const catalogue::HostTexts& host);

// The glossary as this build compiled it: the release's, for a tool that
// judges a PO file with no tree beside it.
std::string_view compiled();

} // namespace glossary
