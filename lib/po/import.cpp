// packtool import's work: a PO file's translations checked against the
// tables and the conventions in memory, then written into their table lines.
#include <algorithm>
#include <map>
#include <set>
#include <string_view>
#include <tuple>

#include "lib/catalogue/finding.h"
#include "lib/catalogue/host_contract.h"
#include "lib/catalogue/host_texts.h"
#include "lib/catalogue/sources.h"
#include "lib/conventions/conventions.h"
#include "lib/conventions/rules.h"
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

// A finding of the check on a text the PO file gives, in the words of its
// translator, who mends a msgstr, not a table line; decided on the rule.
// `now` is the text as the import would write it.
std::string in_po_terms(const catalogue::Finding& f, const SourceEntry& e, std::u16string_view now,
                        const Tree& tree) {
  if (f.rule == catalogue::Rule::HostText) {
    const catalogue::HostText* host = tree.rules.host.find(f.key);
    // when the msgid is the host's text, setting the msgstr back to it mends the finding
    const bool msgid_is_hosts = host && host->text == e.text;
    return conventions::host_text_problem(
        f.key, now, tree.rules,
        {"the msgstr has", msgid_is_hosts ? "set the msgstr back to its msgid"
                                          : "write the host's text into the msgstr"});
  }
  if (f.rule == catalogue::Rule::Placeholders)
    if (const catalogue::HostCall* call = catalogue::host_call(f.key)) {
      bool any = false, bad = false;
      return conventions::placeholder_problem(
          call->arguments, conventions::arguments_of(now, any, bad), "the msgstr");
    }
  // the rules of a text's form name it "text", which is here the msgstr
  if (f.problem.starts_with("text "))
    return "the msgstr " + f.problem.substr(5);
  return f.problem;
}

catalogue::Position table_line(const SourceEntry& e) { return {e.file, e.line}; }

// The first key in source order whose table text is a given text, so that a
// msgid copied from another entry is named as such.
class KeyOfText {
public:
  explicit KeyOfText(const Tree& tree) {
    for (const SourceEntry& e : tree.sources.entries)
      first_.emplace(text::utf8(e.text), e.key);
  }
  // Null unless `msgid` is the text of a key other than `key`.
  const std::string* key_of(const std::string& msgid, std::string_view key) const {
    const auto found = first_.find(msgid);
    return found == first_.end() || found->second == key || msgid.empty() ? nullptr
                                                                          : &found->second;
  }

private:
  std::map<std::string, std::string, std::less<>> first_;
};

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
  result.shown = shown;
  std::vector<Change> changes;
  std::map<std::string, int, std::less<>> taken; // key -> its msgstr line, for a text taken
  std::set<std::string, std::less<>> seen;
  catalogue::KeyGuesser guesser(tree.host);
  const KeyOfText texts(tree);
  // entries whose msgstr the table holds while their msgid is another text
  std::vector<const PoEntry*> done;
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
      result.fuzzy += !p.msgstr.empty();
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
    // an entry not edited (its msgstr still its msgid) leaves a newer table
    // text as it is; any other msgid than the table's text is a word
    const bool edited = p.msgstr != p.msgid;
    if (edited && p.msgid != text::utf8(e.text)) {
      if (const std::string* other = texts.key_of(p.msgid, key)) {
        finding(p.line, "this msgid is " + *other + "'s text: was the entry copied?", &e);
      } else if (text == e.text) {
        done.push_back(&p);
      } else {
        finding(p.msgstr_line,
                "the table's text changed since the export, to " + text::in_quotes(e.text) +
                    ", neither the msgid nor this msgstr: carry the msgstr over (packtool "
                    "export --template -o Zevik11_ET.pot, msgmerge --previous " +
                    shown +
                    " Zevik11_ET.pot -o merged.po, then review what it marks fuzzy and "
                    "import merged.po)",
                &e);
      }
      continue;
    }
    const bool same = text == e.text || !edited;
    taken.emplace(key, p.msgstr_line);
    if (!same)
      changes.push_back({&e, std::move(text), p.msgstr_line});
  }

  // Such an entry was imported before (an import run again, or one cut
  // short), or its msgid was edited: the file cannot tell which, and an
  // import must complete when run again, so it is a note, never dropped unsaid.
  for (const PoEntry* p : done) {
    const SourceEntry& e = *tree.entry(*p->key);
    result.notes.push_back(
        {e.key, shown, p->msgid_line, catalogue::Rule::Note,
         "the msgstr is the table's text already, the msgid another: done if this file was "
         "imported before; else the msgid is the text as exported: edit the msgstr, and set the "
         "msgid back to " +
             text::in_quotes(e.text),
         table_line(e)});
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
    const auto changed =
        std::find_if(changes.begin(), changes.end(), [&](const Change& c) { return c.entry == e; });
    result.findings.push_back(
        {f.key, shown, in_po->second, f.rule,
         in_po_terms(f, *e, changed == changes.end() ? e->text : changed->text, tree),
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
  // the release's compiled record has no tables to rewrite: a dry run names them
  std::set<std::string> named;
  for (const Change& c : changes)
    named.insert(c.entry->file);
  if (!tree.tables.empty())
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
  result.tables.assign(named.begin(), named.end());
  return plan;
}

Imported check_po(const fs::path& file, const std::string& shown, const Tree& tree) {
  // a file name is outside text too
  const std::string name = catalogue::shown_file(shown);
  return std::move(plan_import(tree, read_whole(file, name), name).result);
}

} // namespace po
