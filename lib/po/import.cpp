// packtool import's work: a PO file's translations checked against the
// tables, then written into their table lines.
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <tuple>

#include "lib/catalogue/finding.h"
#include "lib/files/files.h"
#include "lib/po/gettext.h"
#include "lib/po/po.h"
#include "lib/po/positions.h"
#include "lib/po/tree.h"
#include "lib/text/notation.h"
#include "lib/text/utf.h"

namespace po {
namespace {

namespace fs = std::filesystem;
using catalogue::BadInput;

// A translation as a text of the pack: UTF-8 of the Basic Multilingual Plane
// only, since a text holds one code unit a character. Throws BadInput naming
// the entry `named`.
std::u16string text_of(std::string_view s, const std::string& named) {
  std::u16string units;
  while (!s.empty()) {
    const std::optional<text::Decoded> d = text::decode_utf8(s);
    if (!d)
      throw BadInput(named + "the translation is not valid UTF-8");
    if (d->c > 0xFFFF) {
      char name[16];
      std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(d->c));
      throw BadInput(
          named + "the translation holds " + name +
          ", a character outside the Basic Multilingual Plane, which a text cannot hold");
    }
    units += static_cast<char16_t>(d->c);
    s.remove_prefix(d->size);
  }
  return units;
}

struct Change {
  const catalogue::SourceEntry* entry;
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

// Why the host never looks `key` up, in the key contract's own words.
std::string not_the_hosts(std::string_view key, const catalogue::HostKeys& host) {
  const catalogue::Entry entry{key, u"", "", 0};
  for (const catalogue::Finding& f : catalogue::check_keys({&entry, 1}, host))
    if (f.file.empty())
      return f.problem;
  return "the host does not know this key";
}

// Each entry checked against the catalogue, before anything is written: the
// texts that change, and in `skipped` the entries left alone.
std::vector<Change> changes_of(const PoFile& po, const std::string& bytes, const std::string& shown,
                               const Tree& catalogue, std::vector<std::string>& skipped) {
  const Positions where = positions(bytes);
  std::vector<po_message_t> messages;
  po_message_iterator_t it = po_message_iterator(po.get(), nullptr);
  for (po_message_t m; (m = po_next_message(it));)
    messages.push_back(m);
  po_message_iterator_free(it);
  const bool located = where.starts.size() == messages.size();

  std::vector<Change> changes;
  std::set<std::string, std::less<>> seen;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const po_message_t m = messages[i];
    const int line = located ? where.starts[i] : 0;
    const int next = located && i + 1 < messages.size() ? where.starts[i + 1] : 1 << 30;
    const char* context = po_message_msgctxt(m);
    const std::string at = shown + (line ? ':' + std::to_string(line) : std::string()) + ": ";
    const std::string named = at + (context ? std::string(context) + ": " : "");
    if (po_message_is_obsolete(m))
      continue;
    if (!context && !*po_message_msgid(m))
      continue; // the header
    if (!context)
      throw BadInput(at + "the entry has no msgctxt, so it names no key");
    if (!catalogue.host_keys.count(context))
      throw BadInput(named + not_the_hosts(context, catalogue.host));
    const auto entry = catalogue.index.find(context);
    if (entry == catalogue.index.end())
      throw BadInput(named + "not a key of the catalogue");
    if (!seen.insert(context).second)
      throw BadInput(named + "the key stands twice in the file");
    if (po_message_msgid_plural(m))
      throw BadInput(named + "the entry has plural forms, which no text of the pack has");
    if (located && where.nul_lines.lower_bound(line) != where.nul_lines.end() &&
        *where.nul_lines.lower_bound(line) < next)
      throw BadInput(named + "the entry holds a NUL, which a text cannot hold");
    const catalogue::SourceEntry& e = catalogue.sources.entries[entry->second];
    if (po_message_msgid(m) != text::utf8(e.text))
      throw BadInput(named + "the msgid is no longer the text of " + e.file + ':' +
                     std::to_string(e.line) + " (the table changed since the export)");
    const char* msgstr = po_message_msgstr(m);
    if (!*msgstr && e.text.empty())
      continue; // an empty text by design, nothing to translate
    if (!*msgstr || po_message_is_fuzzy(m)) {
      skipped.push_back(named + "left alone: " + (*msgstr ? "marked fuzzy" : "no translation"));
      continue;
    }
    std::u16string text = text_of(msgstr, named);
    if (text != e.text)
      changes.push_back({&e, std::move(text)});
  }
  return changes;
}

// Every table rewritten in full before the first is put in place; only
// the body of each changed text is replaced, the rest kept byte for byte.
// Returns the tables written.
std::vector<std::string> write_tables(std::vector<Change> changes, const Tree& catalogue) {
  std::sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) {
    return std::tie(a.entry->file, a.entry->line) < std::tie(b.entry->file, b.entry->line);
  });
  std::map<std::string, std::string> rewritten;
  for (std::size_t i = 0; i < changes.size();) {
    const std::string& name = changes[i].entry->file;
    const Table& t = catalogue.tables.at(name);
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
  std::vector<std::unique_ptr<files::Replacement>> replacements;
  for (const auto& [name, out] : rewritten) {
    replacements.push_back(std::make_unique<files::Replacement>(catalogue.root / name));
    replacements.back()->write(out);
  }
  for (auto& r : replacements)
    r->commit();
  std::vector<std::string> tables;
  for (const auto& [name, out] : rewritten)
    tables.push_back(name);
  return tables;
}

} // namespace

Imported import_catalogue(const fs::path& file, const std::string& shown,
                          const fs::path& repository) {
  const std::string bytes = read_whole(file, shown);
  const Tree catalogue(repository);
  const PoFile po = read_po(file, shown);
  Imported result;
  std::vector<Change> changes = changes_of(po, bytes, shown, catalogue, result.skipped);
  result.changed = changes.size();
  result.tables = write_tables(std::move(changes), catalogue);
  return result;
}

} // namespace po
