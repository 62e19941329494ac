// The rule files as this build compiled them: the release's own record, for
// a tool that judges a PO file with no tree beside it. Each file is expanded
// as the tables are, so its lines are the same facts at the same line numbers.
#include <vector>

#include "lib/catalogue/host_texts.h"
#include "lib/conventions/conventions.h"
#include "lib/conventions/rules.h"

namespace conventions {
namespace {

// Each list ends in an empty row, so that a rule file without a line compiles.
struct DepartLine {
  const char* key;
  const char16_t* text;
  const char* reason;
  int line;
};
constexpr DepartLine kDepartures[] = {
#define DEPART(key, text, reason) {#key, text, reason, __LINE__},
#include "lib/conventions/departures.def"
#undef DEPART
    {nullptr, nullptr, nullptr, 0}};

struct SameLine {
  const char* keys; // "KeyA, KeyB", as written
  int line;
};
constexpr SameLine kShared[] = {
#define SAME_TEXT(...) {#__VA_ARGS__, __LINE__},
#include "lib/conventions/shared_texts.def"
#undef SAME_TEXT
    {nullptr, 0}};

// a rule misspelt here does not compile
struct AllowLine {
  catalogue::Rule rule;
  const char* key;
};
constexpr AllowLine kAllowed[] = {
#define ALLOW(rule, key) {catalogue::Rule::rule, #key},
#include "lib/conventions/exceptions.def"
#undef ALLOW
    {catalogue::Rule::Note, nullptr}};

std::vector<std::string> split_keys(std::string_view keys) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at <= keys.size();) {
    std::size_t end = keys.find(',', at);
    end = end == keys.npos ? keys.size() : end;
    std::string_view key = keys.substr(at, end - at);
    while (!key.empty() && key.front() == ' ')
      key.remove_prefix(1);
    while (!key.empty() && key.back() == ' ')
      key.remove_suffix(1);
    out.emplace_back(key);
    at = end + 1;
  }
  return out;
}

} // namespace

Rules compiled_rules() {
  std::vector<catalogue::HostText> host;
  // the host's record, compiled once into lib/catalogue
  for (const catalogue::RecordedText& h : catalogue::recorded_host_texts())
    host.push_back({std::string(h.key), std::u16string(h.text), h.line});
  std::vector<Departure> departures;
  for (const DepartLine& d : kDepartures)
    if (d.key)
      departures.push_back({d.key, d.text, d.reason, d.line});
  std::vector<SharedGroup> groups;
  for (const SameLine& s : kShared)
    if (s.keys)
      groups.push_back({split_keys(s.keys), s.line});
  std::vector<std::pair<catalogue::Rule, std::string>> allowed;
  for (const AllowLine& a : kAllowed)
    if (a.key)
      allowed.emplace_back(a.rule, a.key);
  return Rules(catalogue::host_texts_of(std::move(host)), std::move(departures), std::move(groups),
               std::move(allowed));
}

} // namespace conventions
