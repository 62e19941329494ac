// What the host passes to the texts it formats: the directives a text may
// hold, and for each key with directives the kinds the host passes, in order.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace catalogue {

// Where the host's call contract is written, relative to the repository.
inline constexpr const char* kHostContractFile = "lib/catalogue/host_contract.def";

struct Directive {
  std::u16string_view spelling; // as a text writes it: u"%.2f"
  std::string_view kind;        // as the contract writes it: "f2"; empty for %%, which takes none
  std::string_view meaning;     // "a real with two decimals"
};
inline constexpr Directive kDirectives[] = {
    {u"%d", "d", "an integer"},    {u"%s", "s", "a text"},
    {u"%f", "f", "a real"},        {u"%.2f", "f2", "a real with two decimals"},
    {u"%%", "", "a percent sign"},
};

// The directive that `text` starts with; null when it starts with none.
const Directive* directive_at(std::u16string_view text);
// The directive of a kind of the contract; null for a kind it does not know.
const Directive* directive_of(std::string_view kind);

struct HostCall {
  std::string_view key;
  std::string_view arguments; // the kinds, in order, separated by spaces: "d f2"
  int line;                   // in kHostContractFile
};

std::span<const HostCall> host_calls();
// The host's call of `key`; null when the host formats it with no arguments.
const HostCall* host_call(std::string_view key);

// The kinds as a translator writes them: "d f2" as "%d %.2f"; "no placeholder" for none.
std::string in_notation(std::string_view kinds);

} // namespace catalogue
