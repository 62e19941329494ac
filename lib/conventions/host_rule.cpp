// The host's texts as the tables must hold them, with the departures named on
// purpose, and the identity entries' forms.
#include <algorithm>

#include "lib/catalogue/finding.h"
#include "lib/catalogue/host_texts.h"
#include "lib/catalogue/identity.h"
#include "lib/conventions/rules.h"
#include "lib/text/notation.h"

namespace conventions {
namespace {

using catalogue::HostText;

constexpr Departure kDepartures[] = {
#define DEPART(key, text, reason) {#key, text, reason, __LINE__},
#include "lib/conventions/departures.def"
#undef DEPART
    {"", u"", "", 0}, // the list may be empty
};

std::string at(const char* file, int line) { return catalogue::position(file, line); }

const Departure* departure_of(std::string_view key, std::span<const Departure> named) {
  const auto found =
      std::find_if(named.begin(), named.end(), [&](const Departure& d) { return d.key == key; });
  return found == named.end() ? nullptr : &*found;
}

} // namespace

std::span<const Departure> departures() {
  return std::span(kDepartures).first(std::size(kDepartures) - 1);
}

std::string shown(std::u16string_view text) {
  constexpr std::size_t kShown = catalogue::kMaxLength + 16;
  if (text.size() <= kShown)
    return text::in_quotes(text);
  return text::in_quotes(text.substr(0, kShown)) + "... (" + std::to_string(text.size()) +
         " code units)";
}

std::string host_text_problem(std::string_view key, std::u16string_view text,
                              std::span<const Departure> named) {
  if (catalogue::identity_form(key))
    return catalogue::identity_problem(key, text);
  const HostText* host = catalogue::host_text(key);
  if (!host)
    return "";
  const std::string fixed = "the host fixes this text as " + shown(host->text) + " (" +
                            at(catalogue::kHostTextFile, host->line) + ")";
  const Departure* departure = departure_of(key, named);
  if (!departure) {
    if (text == host->text)
      return "";
    return fixed + ", but the table has " + shown(text) +
           ": write the host's text back, or name the departure and its reason in " +
           kDepartureFile;
  }
  const std::string where = at(kDepartureFile, departure->line);
  if (text == departure->text)
    return "";
  if (text == host->text)
    return "holds the host's text " + shown(host->text) + ", but " + where +
           " names a departure to " + shown(departure->text) + ": take that line out";
  return fixed + " and " + where + " names the departure " + shown(departure->text) +
         ", but the table has " + shown(text) + ": write one of the two";
}

std::vector<catalogue::Finding> check_host_texts(std::span<const catalogue::Entry> entries,
                                                 std::span<const Departure> named) {
  std::vector<catalogue::Finding> findings;
  for (const catalogue::Entry& e : entries)
    if (std::string problem = host_text_problem(e.key, e.text, named); !problem.empty())
      findings.push_back({std::string(e.key), std::string(e.file), e.line, std::move(problem)});
  for (const Departure& d : named)
    if (!catalogue::host_text(d.key))
      findings.push_back({std::string(d.key), kDepartureFile, d.line,
                          "names a departure, but the host fixes no text for this key: the "
                          "pack's own texts need none"});
  return findings;
}

std::vector<catalogue::Finding> check_all(std::span<const catalogue::Entry> entries) {
  std::vector<catalogue::Finding> all = check(entries);
  for (catalogue::Finding& f : check_host_texts(entries))
    all.push_back(std::move(f));
  return all;
}

} // namespace conventions
