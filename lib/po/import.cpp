// packtool import's work: a PO file's translations checked against the
// tables and the conventions in memory, then written into their table lines.
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <tuple>

#include "lib/catalogue/finding.h"
#include "lib/catalogue/host_texts.h"
#include "lib/catalogue/sources.h"
#include "lib/conventions/conventions.h"
#include "lib/files/locking.h"
#include "lib/files/replacing.h"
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

// A translation as a text of the pack, which holds one code unit a
// character: empty `why` when it is one.
std::u16string text_of(std::string_view s, std::string& why) {
  std::optional<std::u16string> units = text::utf16(s);
  if (!units) {
    why = "the msgstr is not valid UTF-8";
    return {};
  }
  char32_t beyond = 0;
  text::walk(*units, [&](char32_t c, char16_t) { beyond = beyond ? beyond : c > 0xFFFF ? c : 0; });
  if (beyond) {
    why = "the msgstr holds " + text::code_point(beyond) +
          ", a character outside the Basic Multilingual Plane, which a text cannot hold";
    return {};
  }
  return std::move(*units);
}

struct Change {
  const SourceEntry* entry;
  std::u16string text;
  int po_line; // of its msgstr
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

// A finding of the check in the words of a PO file, whose translator edits
// a msgstr, not a table line. `msgid_is_hosts` when the msgid is the text
// the host fixes, so that setting it back mends the finding.
std::string in_po_terms(std::string problem, bool msgid_is_hosts) {
  if (problem.starts_with("text "))
    problem.replace(0, 5, "the msgstr ");
  const std::pair<std::string_view, std::string_view> kWords[] = {
      {", but the table has ", ", but the msgstr has "},
      {", the text has ", ", the msgstr has "},
      {"write the host's text back", msgid_is_hosts ? "set the msgstr back to its msgid"
                                                    : "write the host's text into the msgstr"},
  };
  for (const auto& [table, po] : kWords)
    if (const std::size_t at = problem.find(table); at != problem.npos)
      problem.replace(at, table.size(), po);
  return problem;
}

catalogue::Position table_line(const SourceEntry& e) { return {e.file, e.line}; }

// A text in quotes, cut where it is far beyond any the host shows.
std::string shown_text(std::u16string_view t) {
  return '"' + text::outside(text::utf8(t), catalogue::kMaxLength + 16) + '"';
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

// The rewritten table must read back as `want`, its entries in the tree
// with the changes, entry for entry, or it is not written.
void read_back(const Tree& tree, const std::string& name, const std::string& bytes,
               const std::vector<const SourceEntry*>& want) {
  const catalogue::Sources again = catalogue::parse_table(tree.root, name, bytes);
  std::vector<const SourceEntry*> got;
  for (const SourceEntry& e : again.entries)
    if (e.file == name)
      got.push_back(&e);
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
  std::map<std::string, int, std::less<>> taken; // key -> its msgstr line, for a text taken
  std::set<std::string, std::less<>> seen;
  catalogue::KeyGuesser guesser(tree.host);
  for (const PoEntry& p : entries) {
    const auto finding = [&](int line, std::string problem, const SourceEntry* e = nullptr,
                             catalogue::Rule rule = catalogue::Rule::PoEntry) {
      result.findings.push_back({p.key.value_or(""), shown, line, rule, std::move(problem),
                                 e ? std::optional(table_line(*e)) : std::nullopt});
    };
    // what names the key is mended at the msgctxt, a translation at its msgstr
    if (!p.key) {
      finding(p.line, "the entry has no msgctxt, so it names no key");
      continue;
    }
    const std::string& key = *p.key;
    if (!guesser.knows(key)) {
      catalogue::Rule rule;
      std::string what = guesser.unknown(key, rule);
      finding(p.line, std::move(what), nullptr, rule);
      continue;
    }
    const SourceEntry* found = tree.entry(key);
    if (!found) {
      finding(p.line, "not a key of the catalogue");
      continue;
    }
    const SourceEntry& e = *found;
    if (!seen.insert(key).second) {
      finding(p.line, "the key stands twice in the file", &e);
      continue;
    }
    if (p.plural) {
      finding(p.msgstr_line, "the entry has plural forms, which no text of the pack has", &e);
      continue;
    }
    if (p.msgstr.empty() && e.text.empty())
      continue; // an empty text by design, nothing to translate
    if (p.msgstr.empty() || p.fuzzy) {
      result.skipped.push_back(
          {key, shown, p.line, catalogue::Rule::Note,
           std::string("left alone: ") + (p.msgstr.empty() ? "no translation" : "marked fuzzy")});
      continue;
    }
    std::string why;
    std::u16string text = text_of(p.msgstr, why);
    if (!why.empty()) {
      finding(p.msgstr_line, why, &e);
      continue;
    }
    // a repeated import, or one cut short, finds its text already there; an
    // entry not edited leaves a newer table text as it is
    const bool same = text == e.text || p.msgstr == p.msgid;
    if (!same && p.msgid != text::utf8(e.text)) {
      finding(p.msgstr_line,
              "the table's text changed since the export, to " + text::in_quotes(e.text) +
                  ", neither the msgid nor this msgstr: export again and carry the msgstr over",
              &e);
      continue;
    }
    taken.emplace(key, p.msgstr_line);
    if (!same)
      changes.push_back({&e, std::move(text), p.msgstr_line});
  }

  // the tree as it would be, checked as packtool check checks it; a finding
  // on an entry the PO file gives stands at its msgstr
  Tree::Changes in_place;
  for (const Change& c : changes)
    in_place.emplace_back(static_cast<std::size_t>(c.entry - tree.sources.entries.data()), c.text);
  std::sort(in_place.begin(), in_place.end());
  for (const catalogue::Finding& f : tree.findings(in_place)) {
    const auto in_po = taken.find(f.key);
    const catalogue::SourceEntry* e = in_po == taken.end() ? nullptr : tree.entry(f.key);
    if (!e || e->file != f.file || e->line != f.line) {
      result.findings.push_back(f);
      continue;
    }
    const catalogue::HostText* host = tree.rules.host.find(f.key);
    result.findings.push_back({f.key, shown, in_po->second, f.rule,
                               in_po_terms(f.problem, host && host->text == e->text),
                               catalogue::Position{f.file, f.line}});
  }
  // by the PO's line, the tables' own findings after
  std::stable_sort(result.findings.begin(), result.findings.end(),
                   [&](const catalogue::Finding& a, const catalogue::Finding& b) {
                     const bool a_po = a.file == shown, b_po = b.file == shown;
                     return a_po != b_po ? a_po : a_po && a.line < b.line;
                   });
  result.changed = changes.size();
  for (const Change& c : changes)
    result.changes.push_back({c.entry->key, shown, c.po_line, catalogue::Rule::Note,
                              shown_text(c.entry->text) + " → " + shown_text(c.text)});
  plan.rewritten = rewrite(std::move(changes), tree);
  if (result.findings.empty() && !plan.rewritten.empty()) {
    std::vector<SourceEntry> would_be = tree.sources.entries;
    for (const auto& [i, text] : in_place)
      would_be[i].text = text;
    // each table's entries gathered in one pass, whatever the number of tables
    std::map<std::string_view, std::vector<const SourceEntry*>> by_table;
    for (const SourceEntry& e : would_be)
      if (plan.rewritten.count(e.file))
        by_table[e.file].push_back(&e);
    for (const auto& [name, out] : plan.rewritten)
      read_back(tree, name, out, by_table[name]);
  }
  for (const auto& [name, out] : plan.rewritten)
    result.tables.push_back(name);
  return plan;
}

namespace {

// A table by the repository's name for it, or as it is when outside.
std::string named(const fs::path& path, const fs::path& root) {
  const fs::path inside = path.lexically_relative(root);
  return files::utf8_of(inside.empty() || *inside.begin() == ".." ? path : inside);
}

std::string listed(const std::vector<std::string>& names) {
  std::string all;
  for (const std::string& n : names)
    all += (all.empty() ? "" : ", ") + catalogue::shown_file(n);
  return all;
}

// Each replacement renamed into place in turn. Should one fail, those before
// it are put back with the tables' old bytes; what cannot be put back is
// named, so that a half import is never reported as a plain failure.
void commit_all(std::vector<std::pair<std::string, std::unique_ptr<files::Replacement>>>& all,
                const Tree& tree) {
  std::vector<std::string> renamed;
  for (auto& [name, replacement] : all) {
    try {
      replacement->commit();
      renamed.push_back(name);
    } catch (const files::WriteError& failed) {
      if (renamed.empty())
        throw;
      std::vector<std::string> stuck;
      for (const std::string& back : renamed) {
        try {
          files::Replacement old(tree.root / files::path_of(back));
          old.write(tree.tables.at(back).bytes);
          old.commit();
        } catch (const files::WriteError&) {
          stuck.push_back(back);
        }
      }
      if (stuck.empty())
        throw files::WriteError(std::string(failed.what()) + "; " + listed(renamed) +
                                ", already renamed in, put back as it was: nothing was imported");
      throw files::WriteError(std::string(failed.what()) +
                              "; half imported: these tables hold the new texts and could not "
                              "be put back: " +
                              listed(stuck) + "; every other table is as it was");
    }
  }
}

} // namespace

Imported import_catalogue(const fs::path& file, const std::string& shown,
                          const fs::path& repository, bool dry_run) {
  // a file name is outside text too
  const std::string name = catalogue::shown_file(shown);
  const std::string bytes = read_whole(file, name);
  // a dry run reads as an export does: never half of an import
  const files::TreeLock lock(repository, !dry_run, kLockWaitSeconds);
  const Tree tree(repository);
  Plan plan = plan_import(tree, bytes, name);
  if (!plan.result.findings.empty())
    return std::move(plan.result);
  // what an import killed before its renames left is ours to remove, under
  // the lock, within the tree, and only what no live writer holds
  for (const auto& [table, unused] : tree.tables)
    for (const fs::path& left :
         files::remove_leftovers(tree.root / files::path_of(table), tree.root, dry_run))
      plan.result.removed.push_back(named(left, tree.root));
  if (dry_run) {
    for (const auto& [table, out] : plan.rewritten)
      files::expect_replaceable(tree.root / files::path_of(table));
    return std::move(plan.result);
  }
  // every table written in full before the first is renamed into place
  std::vector<std::pair<std::string, std::unique_ptr<files::Replacement>>> replacements;
  for (const auto& [table, out] : plan.rewritten) {
    replacements.emplace_back(table, std::make_unique<files::Replacement>(tree.root / table));
    replacements.back().second->write(out);
  }
  commit_all(replacements, tree);
  return std::move(plan.result);
}

} // namespace po
