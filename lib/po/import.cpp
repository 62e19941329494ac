// packtool import's work: a PO file's translations checked against the
// tables and the conventions in memory, then written into their table lines.
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <tuple>

#include "lib/catalogue/finding.h"
#include "lib/catalogue/sources.h"
#include "lib/conventions/conventions.h"
#include "lib/files/files.h"
#include "lib/po/po.h"
#include "lib/po/reading.h"
#include "lib/po/tree.h"
#include "lib/text/notation.h"
#include "lib/text/utf.h"

namespace po {
namespace {

namespace fs = std::filesystem;
using catalogue::BadInput;
using catalogue::SourceEntry;

// How long an import waits for another one into the same tree.
constexpr int kLockWaitSeconds = 60;

// A translation as a text of the pack: UTF-8 of the Basic Multilingual Plane
// only, since a text holds one code unit a character. Empty `why` when it is one.
std::u16string text_of(std::string_view s, std::string& why) {
  std::u16string units;
  while (!s.empty()) {
    const std::optional<text::Decoded> d = text::decode_utf8(s);
    if (!d) {
      why = "the translation is not valid UTF-8";
      return {};
    }
    if (d->c > 0xFFFF) {
      char name[16];
      std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(d->c));
      why = std::string("the translation holds ") + name +
            ", a character outside the Basic Multilingual Plane, which a text cannot hold";
      return {};
    }
    units += static_cast<char16_t>(d->c);
    s.remove_prefix(d->size);
  }
  return units;
}

struct Change {
  const SourceEntry* entry;
  std::u16string text;
};

// `line` with the body of its u"..." replaced by `body`; the line was read
// as ENTRY(KEY, u"...") by the table reader.
std::string with_text(std::string_view line, std::string_view body) {
  std::size_t open = line.find('(');
  open = line.find("u\"", open == line.npos ? 0 : open);
  if (open == line.npos)
    return std::string(line);
  open += 2;
  const std::size_t body_end = text::literal_end(line.substr(open));
  const std::size_t close = body_end == line.npos ? line.size() : open + body_end;
  return std::string(line.substr(0, open)) + std::string(body) +
         std::string(line.substr(std::min(close, line.size())));
}

// Why the host never looks `key` up, in the key contract's own words. A
// key too long to be near any of the host's gets no guess, whose search is
// costly; a file (or a fuzzer) that repeats one is answered once.
std::string not_the_hosts(std::string_view key, const catalogue::HostKeys& host) {
  static thread_local std::map<std::string, std::string, std::less<>> known;
  if (const auto it = known.find(key); it != known.end())
    return it->second;
  std::size_t longest = 0;
  for (const catalogue::HostKey& h : host.keys)
    longest = std::max(longest, h.key.size());
  // no key is nearer than their lengths' difference
  const bool may_be_near = key.size() < longest + std::max<std::size_t>(2, key.size() / 4) + 1;
  const catalogue::HostKeys far{true, {}, {}};
  const catalogue::Entry entry{key, u"", "", 0};
  std::string why = "the host does not know this key";
  for (const catalogue::Finding& f : catalogue::check_keys({&entry, 1}, may_be_near ? host : far))
    if (f.file.empty())
      why = f.problem;
  if (known.size() > 4096)
    known.clear();
  known.emplace(key, why);
  return why;
}

// Whether the entry `e` may take `text` from a PO file: empty when it may,
// else why not. A text the host fixes stays as the host ships it, unless a
// departure from it is named; an identity entry keeps its form.
std::string why_it_stays(const Tree& tree, const SourceEntry& e, std::u16string_view text) {
  return conventions::host_text_problem(e.key, text, tree.rules);
}

std::string table_line(const SourceEntry& e) {
  return " (" + e.file + ':' + std::to_string(e.line) + ')';
}

// Each changed table rewritten: only the body of each changed text
// replaced, the rest kept byte for byte.
std::map<std::string, std::string> rewrite(std::vector<Change> changes, const Tree& tree) {
  std::sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) {
    return std::tie(a.entry->file, a.entry->line) < std::tie(b.entry->file, b.entry->line);
  });
  std::map<std::string, std::string> rewritten;
  for (std::size_t i = 0; i < changes.size();) {
    const std::string& name = changes[i].entry->file;
    const Table& t = tree.tables.at(name);
    std::string out;
    std::size_t copied = 0;
    for (; i < changes.size() && changes[i].entry->file == name; ++i) {
      auto [begin, end] = t.lines[static_cast<std::size_t>(changes[i].entry->line) - 1];
      out.append(t.bytes, copied, begin - copied);
      out += with_text(std::string_view(t.bytes).substr(begin, end - begin),
                       text::notation(changes[i].text, true));
      copied = end;
    }
    out.append(t.bytes, copied);
    rewritten.emplace(name, std::move(out));
  }
  return rewritten;
}

// The rewritten table must read back as the tree with the changes, entry
// for entry, or it is not written.
void read_back(const Tree& tree, const std::string& name, const std::string& bytes,
               const std::vector<SourceEntry>& expected) {
  const catalogue::Sources again = catalogue::parse_table(tree.root, name, bytes);
  std::vector<const SourceEntry*> got, want;
  for (const SourceEntry& e : again.entries)
    if (e.file == name)
      got.push_back(&e);
  for (const SourceEntry& e : expected)
    if (e.file == name)
      want.push_back(&e);
  bool same = again.problems.empty() && got.size() == want.size();
  for (std::size_t i = 0; same && i < got.size(); ++i)
    same = got[i]->key == want[i]->key && got[i]->text == want[i]->text &&
           got[i]->line == want[i]->line;
  if (!same)
    throw BadInput("the rewritten " + name +
                   " does not read back as the imported texts; nothing was written");
}

} // namespace

Plan plan_import(const Tree& tree, std::string_view bytes, const std::string& shown) {
  const std::vector<PoEntry> entries = read_entries(bytes, shown);
  Plan plan;
  Imported& result = plan.result;
  std::vector<Change> changes;
  std::map<std::string, int, std::less<>> po_line; // key -> its line in the PO file
  for (const PoEntry& p : entries) {
    const std::string at = shown + ':' + std::to_string(p.line) + ": ";
    if (!p.key) {
      result.findings.push_back(at + "the entry has no msgctxt, so it names no key");
      continue;
    }
    const std::string& key = *p.key;
    const std::string named = at + printable(key) + ": ";
    if (!tree.host_keys.count(key)) {
      result.findings.push_back(named + not_the_hosts(key, tree.host));
      continue;
    }
    const SourceEntry* found = tree.entry(key);
    if (!found) {
      result.findings.push_back(named + "not a key of the catalogue");
      continue;
    }
    const SourceEntry& e = *found;
    if (!po_line.emplace(key, p.line).second) {
      result.findings.push_back(named + "the key stands twice in the file" + table_line(e));
      continue;
    }
    if (p.plural) {
      result.findings.push_back(
          named + "the entry has plural forms, which no text of the pack has" + table_line(e));
      continue;
    }
    if (p.msgstr.empty() && e.text.empty())
      continue; // an empty text by design, nothing to translate
    if (p.msgstr.empty() || p.fuzzy) {
      result.skipped.push_back(
          named + "left alone: " + (p.msgstr.empty() ? "no translation" : "marked fuzzy"));
      continue;
    }
    std::string why;
    std::u16string text = text_of(p.msgstr, why);
    if (!why.empty()) {
      result.findings.push_back(named + why + table_line(e));
      continue;
    }
    // a repeated import, or one cut short, finds its text already there; an
    // entry not edited leaves a newer table text as it is
    const std::string now = text::utf8(e.text);
    if (text == e.text || p.msgstr == p.msgid)
      continue;
    if (p.msgid != now) {
      result.findings.push_back(named + "the table's text changed since the export, to \"" + now +
                                "\", neither the msgid nor this translation: export again and "
                                "carry the translation over" +
                                table_line(e));
      continue;
    }
    if (std::string fixed = why_it_stays(tree, e, text); !fixed.empty()) {
      result.findings.push_back(named + fixed + table_line(e));
      continue;
    }
    changes.push_back({&e, std::move(text)});
  }

  // the tree as it would be, checked as packtool check checks it
  Tree::Changes in_place;
  for (const Change& c : changes)
    in_place.emplace_back(static_cast<std::size_t>(c.entry - tree.sources.entries.data()), c.text);
  std::sort(in_place.begin(), in_place.end());
  for (const catalogue::Finding& f : tree.findings(in_place)) {
    const auto in_po = po_line.find(f.key);
    result.findings.push_back(in_po == po_line.end()
                                  ? catalogue::finding_line(f)
                                  : shown + ':' + std::to_string(in_po->second) + ": " + f.key +
                                        ": " + f.problem + " (" + f.file + ':' +
                                        std::to_string(f.line) + ')');
  }
  for (std::string& line : result.findings)
    line = printable(line);
  for (std::string& line : result.skipped)
    line = printable(line);
  result.changed = changes.size();
  plan.rewritten = rewrite(std::move(changes), tree);
  if (result.findings.empty() && !plan.rewritten.empty()) {
    std::vector<SourceEntry> would_be = tree.sources.entries;
    for (const auto& [i, text] : in_place)
      would_be[i].text = text;
    for (const auto& [name, out] : plan.rewritten)
      read_back(tree, name, out, would_be);
  }
  for (const auto& [name, out] : plan.rewritten)
    result.tables.push_back(name);
  return plan;
}

Imported import_catalogue(const fs::path& file, const std::string& shown,
                          const fs::path& repository) {
  const std::string bytes = read_whole(file, shown);
  const files::TreeLock lock(repository, true, kLockWaitSeconds);
  const Tree tree(repository);
  Plan plan = plan_import(tree, bytes, shown);
  if (!plan.result.findings.empty())
    return std::move(plan.result);
  // every table written in full before the first is renamed into place
  std::vector<std::unique_ptr<files::Replacement>> replacements;
  for (const auto& [name, out] : plan.rewritten) {
    replacements.push_back(std::make_unique<files::Replacement>(tree.root / name));
    replacements.back()->write(out);
  }
  for (auto& r : replacements)
    r->commit();
  return std::move(plan.result);
}

} // namespace po
