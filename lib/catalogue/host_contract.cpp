// The host's call contract, expanded from host_contract.def once.
#include "lib/catalogue/host_contract.h"

#include <unordered_map>

namespace catalogue {
namespace {

// Turns the host's contract into an array at compile time and answers lookups over it. Each CALL
// line becomes one element, its key made a string by # and its line number taken from __LINE__.
// host_call finds a call by key; its argument kinds can then go to in_notation, which asks
// directive_of for their spellings.
constexpr HostCall kHostCalls[] = {
#define CALL(key, arguments) {#key, arguments, __LINE__},
#include "lib/catalogue/host_contract.def"
#undef CALL
};

} // namespace

const Directive* directive_at(std::u16string_view text) {
  // No spelling begins another, so the order of kDirectives does not decide the match; a new one
  // that does must stand after the longer.
  for (const Directive& d : kDirectives)
    if (text.starts_with(d.spelling))
      return &d;
  return nullptr;
}

const Directive* directive_of(std::string_view kind) {
  for (const Directive& d : kDirectives)
    if (d.kind == kind)
      return &d;
  return nullptr;
}

std::span<const HostCall> host_calls() { return kHostCalls; }

const HostCall* host_call(std::string_view key) {
  static const std::unordered_map<std::string_view, const HostCall*> by_key = [] {
    std::unordered_map<std::string_view, const HostCall*> all;
    for (const HostCall& c : kHostCalls)
      all.emplace(c.key, &c);
    return all;
  }();
  const auto found = by_key.find(key);
  return found == by_key.end() ? nullptr : found->second;
}

std::string in_notation(std::string_view kinds) {
  std::string out;
  while (!kinds.empty()) {
    const std::size_t space = kinds.find(' ');
    const std::string_view kind = kinds.substr(0, space);
    kinds = space == kinds.npos ? std::string_view() : kinds.substr(space + 1);
    // Skips doubled spaces, and keeps an empty kind from directive_of, which would answer it with
    // %%.
    if (kind.empty())
      continue;
    out += out.empty() ? "" : " ";
    // A kind that is not in kDirectives is shown as it stands behind a percent sign: "d x9" gives
    // "%d %x9".
    if (const Directive* d = directive_of(kind))
      for (char16_t c : d->spelling)
        out += static_cast<char>(c);
    else
      out.append("%").append(kind);
  }
  return out.empty() ? "no placeholder" : out;
}

} // namespace catalogue
