// What the tests hold of a tree's catalogue beyond packtool check, each a
// question of any tree: the repository's own, or a copy a translator edited.
// Each says what breaks it, empty when the tree holds it; they hold rules and
// the host's record, never a text of the pack's own.
#pragma once

#include <span>
#include <string>

#include "lib/catalogue/entry.h"
#include "lib/conventions/conventions.h"
#include "lib/text/notation.h"
#include "tests/support/findings.h"

namespace support {

// The host's texts stand in the catalogue in the record's order, each as the
// host ships it or as the departure named for it, and the lines marked HOST
// are those the record names.
inline std::string host_record_breaks(std::span<const catalogue::Entry> entries,
                                      const conventions::Rules& rules) {
  std::string breaks = finding_lines(conventions::check_host_texts(entries, rules));
  std::size_t next = 0;
  for (const catalogue::HostText& h : rules.host.texts) {
    while (next < entries.size() && entries[next].key != h.key)
      ++next;
    if (next == entries.size())
      return breaks + std::string(catalogue::kHostTextFile) + ":" + std::to_string(h.line) + ": " +
             h.key + " is not in the catalogue after the keys recorded before it\n";
  }
  return breaks;
}

// Every entry of an exported PO file that holds a host's text says so, or
// says that the pack departs from it on purpose; no other entry does.
inline std::string export_mark_breaks(const std::string& po, const conventions::Rules& rules) {
  const std::string mark = std::string("#. the host's own text: keep it as the host ships it (an "
                                       "import refuses a change unless ") +
                           conventions::kDepartureFile + " names it)\n";
  std::string breaks;
  for (std::size_t at = po.find("\n\n"); at != po.npos; at = po.find("\n\n", at + 2)) {
    const std::size_t end = po.find("\n\n", at + 2);
    const std::string block = po.substr(at + 2, end == po.npos ? po.npos : end - at - 2);
    const std::size_t context = block.find("msgctxt \"");
    if (context == block.npos) {
      breaks += "an entry without a msgctxt:\n" + block + "\n";
      continue;
    }
    const std::string key = block.substr(context + 9, block.find('"', context + 9) - context - 9);
    const bool host = rules.host.find(key) != nullptr;
    const bool departs = rules.departure(key) != nullptr;
    const bool marked = block.find(mark) != block.npos;
    const bool departure_noted = block.find("; the pack departs from it on purpose") != block.npos;
    if (host && !departs && !marked)
      breaks += key + " is the host's text, but its entry lacks the mark\n";
    else if (host && departs && !departure_noted)
      breaks += key + " departs from the host's text on purpose, but its entry does not say so\n";
    else if (!host && (marked || departure_noted))
      breaks += key + " is no text of the host's, but its entry says it is\n";
  }
  return breaks;
}

} // namespace support
