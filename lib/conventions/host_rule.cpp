// The host's texts as the tables must hold them, with the departures named on
// purpose, and the release facts' forms.
#include "lib/catalogue/finding.h"
#include "lib/catalogue/identity.h"
#include "lib/conventions/rules.h"

namespace conventions {
namespace {

using catalogue::HostText;

// Holds each table entry against the host's record and the named departures, and turns
// disagreements into findings. check_all gathers a whole run: the problems already stored in the
// rules, then what check finds, then what check_host_texts finds. The latter puts two questions to
// each entry, its mark and its text, and afterwards looks at the departure lines themselves. The
// helpers answer with a message, and an empty string means nothing to report.
std::string at(const char* file, int line) { return catalogue::position(file, line); }

// A table line marks the texts the host fixes HOST and the pack's own ENTRY,
// as the host's record has them; empty when the mark agrees with the record.
std::string mark_problem(const catalogue::Entry& e, const Rules& rules) {
  // a table checked outside any tree has no record to hold its marks to
  if (rules.host.texts.empty())
    return "";
  const HostText* fixed = rules.host.find(e.key);
  // Agreement is both true or both false: HOST on a key the record has, or ENTRY on one it lacks.
  // Past this line, a non-null record therefore means ENTRY was written, and null means HOST.
  if (e.host == (fixed != nullptr))
    return "";
  const std::string key(e.key);
  if (fixed)
    return key + "'s text is the host's (" + at(catalogue::kHostTextFile, fixed->line) +
           "): write HOST(" + key + ", ...) instead of ENTRY";
  return key + "'s text is the pack's own: the host fixes none for it (" +
         catalogue::kHostTextFile + "): write ENTRY(" + key + ", ...) instead of HOST";
}

} // namespace

std::string host_text_problem(std::string_view key, std::u16string_view text, const Rules& rules,
                              const TextTerms& terms) {
  // Keys of this form are settled here alone, so neither the host's record nor a departure is
  // consulted for them.
  if (catalogue::identity_form(key))
    return catalogue::identity_problem(key, text);
  const HostText* host = rules.host.find(key);
  if (!host)
    return "";
  const std::string fixed = "the host fixes this text as " + shown(host->text) + " (" +
                            at(catalogue::kHostTextFile, host->line) + ")";
  const Departure* departure = rules.departure(key);
  if (!departure) {
    if (text == host->text)
      return "";
    return fixed + ", but " + std::string(terms.has) + ' ' + shown(text) + ": " +
           std::string(terms.write_back) + ", or name the departure and its reason in " +
           kDepartureFile;
  }
  // With the host at "A" and the departure at "B", a text "B" passes, "A" makes the departure line
  // needless, and "C" matches neither.
  const std::string where = at(kDepartureFile, departure->line);
  if (text == departure->text)
    return "";
  if (text == host->text)
    return "holds the host's text " + shown(host->text) + ", but " + where +
           " names a departure to " + shown(departure->text) + ": take that line out";
  return fixed + " and " + where + " names the departure " + shown(departure->text) + ", but " +
         std::string(terms.has) + ' ' + shown(text) + ": write one of the two";
}

std::vector<catalogue::Finding> check_host_texts(std::span<const catalogue::Entry> entries,
                                                 const Rules& rules) {
  std::vector<catalogue::Finding> findings;
  for (const catalogue::Entry& e : entries) {
    if (std::string problem = mark_problem(e, rules); !problem.empty())
      findings.push_back({std::string(e.key), std::string(e.file), e.line,
                          catalogue::Rule::HostMark, std::move(problem)});
    // One entry can yield two findings, since a wrong mark does not stop the text from being
    // compared. The rule is chosen by the same identity_form test that picked the branch inside
    // host_text_problem, so the two must stay in step.
    if (std::string problem = host_text_problem(e.key, e.text, rules); !problem.empty())
      findings.push_back({std::string(e.key), std::string(e.file), e.line,
                          catalogue::identity_form(e.key) ? catalogue::Rule::IdentityForm
                                                          : catalogue::Rule::HostText,
                          std::move(problem)});
  }
  for (const Departure& d : rules.departures)
    if (!rules.host.find(d.key))
      findings.push_back({d.key, kDepartureFile, d.line, catalogue::Rule::Departure,
                          "names a departure, but the host fixes no text for this key: the "
                          "pack's own texts need none"});
    else if (const Departure* first = rules.departure(d.key); first != &d)
      findings.push_back({d.key, kDepartureFile, d.line, catalogue::Rule::Departure,
                          "names a second departure for this key, after " +
                              at(kDepartureFile, first->line) + ": take one line out"});
  return findings;
}

std::vector<catalogue::Finding> check_all(std::span<const catalogue::Entry> entries,
                                          const Rules& rules) {
  std::vector<catalogue::Finding> all = rules.problems;
  for (catalogue::Finding& f : check(entries, rules))
    all.push_back(std::move(f));
  for (catalogue::Finding& f : check_host_texts(entries, rules))
    all.push_back(std::move(f));
  return all;
}

} // namespace conventions
