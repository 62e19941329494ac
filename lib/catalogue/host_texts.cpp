// The host's texts, expanded from host_texts.def once.
#include "lib/catalogue/host_texts.h"

#include <map>

namespace catalogue {
namespace {

constexpr HostText kHostTexts[] = {
#define HOST_TEXT(key, text) {#key, text, __LINE__},
#include "lib/catalogue/host_texts.def"
#undef HOST_TEXT
};

} // namespace

std::span<const HostText> host_texts() { return kHostTexts; }

const HostText* host_text(std::string_view key) {
  static const std::map<std::string_view, const HostText*> by_key = [] {
    std::map<std::string_view, const HostText*> all;
    for (const HostText& h : kHostTexts)
      all.emplace(h.key, &h);
    return all;
  }();
  const auto found = by_key.find(key);
  return found == by_key.end() ? nullptr : found->second;
}

} // namespace catalogue
