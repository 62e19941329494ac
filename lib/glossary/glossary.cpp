// The glossary's rows read and held to the catalogue.
#include "lib/glossary/glossary.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "lib/catalogue/host_keys.h"
#include "lib/files/files.h"
#include "lib/text/notation.h"
#include "lib/text/utf.h"

namespace glossary {
namespace {

using catalogue::Finding;
using catalogue::Rule;

// Far beyond the glossary's size; a larger file is no glossary.
constexpr std::uintmax_t kMaxBytes = 1 << 20;

// Each `GetName` in `s`, in order: "Get", then letters, digits or '_',
// between backticks.
std::vector<std::string> backticked_keys(std::string_view s) {
  std::vector<std::string> keys;
  for (std::size_t at = s.find('`'); at != s.npos; at = s.find('`', at + 1)) {
    const std::size_t name = at + 1;
    if (s.substr(name, 3) != "Get")
      continue;
    std::size_t end = name + 3;
    while (end < s.size() && catalogue::is_key_char(s[end]))
      ++end;
    if (end == name + 3 || end == s.size() || s[end] != '`')
      continue;
    keys.emplace_back(s.substr(name, end - name));
    at = end; // past the closing backtick
  }
  return keys;
}

char16_t folded(char16_t c) {
  if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
    return char16_t(c + 0x20);
  if (c == 0x160 || c == 0x17D) // Š, Ž
    return char16_t(c + 1);
  return c;
}

std::u16string folded(std::u16string_view s) {
  std::u16string all(s);
  for (char16_t& c : all)
    c = folded(c);
  return all;
}

// An inflected word is matched by its stem: the word less its last four
// letters, but never shorter than three ("ennistamine" by "ennista", found in
// "ennistada"; "võta" by "võt", found in "võtta"), case-insensitively, anywhere
// in a text, so that a compound such as "Vaikeväärtused" holds "vaike". A
// cell's note after "; " belongs to the whole cell and is no word; the rest is
// split at " / " into its alternatives first, and each alternative's own note,
// after ":", "," or " (", is cut then, so every alternative is held ("nihe (the
// amount) / nihutamine (the effect)"). A single letter is no word.
using Stems = std::vector<std::u16string>;
std::vector<Stems> stems_of(std::string cell) {
  cell = cell.substr(0, cell.find("; "));
  std::vector<Stems> alternatives;
  for (std::size_t from = 0;;) {
    const std::size_t slash = cell.find(" / ", from);
    std::string phrase = cell.substr(from, slash == std::string::npos ? slash : slash - from);
    phrase = phrase.substr(0, std::min({phrase.find(':'), phrase.find(','), phrase.find(" (")}));
    Stems stems;
    for (std::size_t w = 0; w < phrase.size();) {
      const std::size_t space = std::min(phrase.find(' ', w), phrase.size());
      const std::string word = phrase.substr(w, space - w);
      w = space + 1;
      if (word.find("...") != std::string::npos)
        continue; // "teisenda ...ks": a slot, no word
      std::u16string units = text::utf16(word).value_or(u"");
      while (!units.empty() && units.back() < 0x80 && !std::isalnum(units.back()))
        units.pop_back();
      while (!units.empty() && units.front() < 0x80 && !std::isalnum(units.front()))
        units.erase(0, 1);
      if (units.size() < 2)
        continue; // "N värvi": a number's slot
      const std::size_t keep =
          units.size() <= 3 ? units.size() : std::max<std::size_t>(3, units.size() - 4);
      stems.push_back(folded(units.substr(0, keep)));
    }
    if (!stems.empty())
      alternatives.push_back(stems);
    if (slash == std::string::npos)
      break;
    from = slash + 3;
  }
  return alternatives;
}

// `all` already folded
bool holds_folded(std::u16string_view all, const Stems& stems) {
  return std::ranges::all_of(
      stems, [&](const std::u16string& stem) { return all.find(stem) != std::u16string::npos; });
}

bool holds(std::u16string_view text, const Stems& stems) {
  return holds_folded(folded(text), stems);
}

class Checker {
public:
  Checker(std::span<const catalogue::Entry> entries, const catalogue::HostTexts& host)
      : host_(host) {
    // every row is held against every own text: each is folded once
    for (const catalogue::Entry& e : entries) {
      tables_.emplace(std::string(e.key), &e);
      if (!host_.find(e.key))
        own_.emplace(&e, folded(e.text));
    }
  }

  std::vector<Finding> findings;

  void line(int number, const std::string& l) {
    for (const std::string& key : backticked_keys(l))
      if (!tables_.count(key))
        add(key, number, Rule::GlossaryKey, "no table declares " + key);
    if (!l.starts_with("| ") || l.starts_with("| English term") || l.starts_with("|---") ||
        !l.ends_with(" |"))
      return;
    std::vector<std::string> cells;
    for (std::size_t from = 2, bar; (bar = l.find(" | ", from)) != std::string::npos;
         from = bar + 3)
      cells.push_back(l.substr(from, bar - from));
    cells.push_back(l.substr(l.rfind(" | ") + 3, l.size() - l.rfind(" | ") - 5));
    if (cells.size() != 4)
      return add("", number, Rule::GlossaryRow,
                 "a row has four cells: the English term, the Estonian, set by, an example key");
    const std::vector<std::string> example = backticked_keys(cells[3]);
    row(number, cells[1], cells[2], example.empty() ? cells[3] : example[0]);
  }

private:
  void add(const std::string& key, int line, Rule rule, std::string problem) {
    findings.push_back({key, kGlossaryFile, line, rule, std::move(problem)});
  }

  std::string quoted(const std::string& key, std::u16string_view text, const std::string& file,
                     int line) const {
    return " " + key + " " + text::in_quotes(text) + " (" + file + ":" + std::to_string(line) + ")";
  }

  // Each part of a "Set by" cell: "host", "ours", "host (`Key`, …)", "ours
  // (`Key`)", or one such for each word, "hankimine: ours; hankige: host (`Key`)".
  void row(int number, const std::string& estonian, const std::string& set_by,
           const std::string& example) {
    for (std::size_t from = 0; from <= set_by.size();) {
      const std::size_t end = std::min(set_by.find("; ", from), set_by.size());
      std::string part = set_by.substr(from, end - from);
      from = end + 2;
      std::string word = estonian;
      if (const std::size_t colon = part.find(": "); colon != std::string::npos) {
        word = part.substr(0, colon);
        part = part.substr(colon + 2);
      }
      std::vector<std::string> keys = backticked_keys(part);
      if (part.starts_with("ours")) {
        if (keys.empty())
          keys.push_back(example);
        ours(number, word, keys);
      } else if (part.starts_with("host")) {
        if (host_.find(example) || keys.empty())
          keys.insert(keys.begin(), example);
        fixed(number, word, keys);
      } else {
        add(example, number, Rule::GlossaryRow, "\"Set by\" is host or ours, not " + part);
      }
    }
  }

  // A host word stands in the fixed texts it cites.
  void fixed(int number, const std::string& word, const std::vector<std::string>& keys) {
    std::string texts;
    for (const std::string& key : keys) {
      const catalogue::HostText* h = host_.find(key);
      if (!h)
        return add(key, number, Rule::GlossaryWord,
                   "\"" + word + "\" is the host's, but " + key +
                       " is a text the pack writes: cite a fixed text");
      texts += quoted(key, h->text, catalogue::kHostTextFile, h->line);
    }
    // each word in one of the texts cited: "taasta" in one, "kõik" in another
    for (const Stems& stems : stems_of(word))
      if (!std::ranges::all_of(stems, [&](const std::u16string& stem) {
            return std::ranges::any_of(
                keys, [&](const std::string& key) { return holds(host_.find(key)->text, {stem}); });
          }))
        return add(keys.front(), number, Rule::GlossaryWord,
                   "\"" + word + "\" does not stand in the fixed text it cites:" + texts);
  }

  // An ours word stands in the pack's own texts: each alternative in one of
  // them, and one in the key the row names, so a changed text shows the row.
  void ours(int number, const std::string& word, const std::vector<std::string>& keys) {
    std::string texts;
    for (const std::string& key : keys) {
      if (const catalogue::HostText* h = host_.find(key))
        return add(key, number, Rule::GlossaryWord,
                   "\"" + word + "\" is ours, but " + key + " is the host's fixed text " +
                       text::in_quotes(h->text) + " (" + catalogue::kHostTextFile + ":" +
                       std::to_string(h->line) + ")");
      if (const auto e = tables_.find(key); e != tables_.end())
        texts += quoted(key, e->second->text, std::string(e->second->file), e->second->line);
    }
    const auto own = [&](const catalogue::Entry* e, const Stems& stems) {
      const auto found = own_.find(e);
      return found != own_.end() && holds_folded(found->second, stems);
    };
    bool named = false;
    for (const Stems& stems : stems_of(word)) {
      named = named || std::ranges::any_of(keys, [&](const std::string& key) {
                const auto e = tables_.find(key);
                return e != tables_.end() && own(e->second, stems);
              });
      if (!std::ranges::any_of(own_, [&](const auto& e) { return holds_folded(e.second, stems); }))
        return add(keys.front(), number, Rule::GlossaryWord,
                   "\"" + word +
                       "\" is ours, but a part of it stands in none of the pack's own texts: "
                       "change the row with the text");
    }
    if (!named)
      add(keys.front(), number, Rule::GlossaryWord,
          "\"" + word + "\" is ours, but does not stand in the text it names:" + texts +
              ": change the row with the text");
  }

  const catalogue::HostTexts& host_;
  std::map<std::string, const catalogue::Entry*, std::less<>> tables_;
  // the pack's own texts, folded
  std::map<const catalogue::Entry*, std::u16string> own_;
};

} // namespace

std::vector<Finding> check(const std::filesystem::path& repository,
                           std::span<const catalogue::Entry> entries,
                           const catalogue::HostTexts& host) {
  files::Refusal refusal;
  const std::optional<std::string> bytes =
      files::read_file(repository / kGlossaryFile, kMaxBytes, refusal);
  if (!bytes)
    return refusal.kind == files::Refusal::kMissing
               ? std::vector<Finding>{}
               : std::vector<Finding>{{"", kGlossaryFile, 1, Rule::GlossaryRow,
                                       "cannot read the glossary: " + refusal.why}};
  return check_text(*bytes, entries, host);
}

std::vector<Finding> check_text(std::string_view bytes, std::span<const catalogue::Entry> entries,
                                const catalogue::HostTexts& host) {
  Checker checker(entries, host);
  std::string_view rest = bytes;
  for (int number = 1; !rest.empty(); ++number) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    std::string l(rest.substr(0, end));
    if (l.ends_with('\r'))
      l.pop_back();
    checker.line(number, l);
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  return std::move(checker.findings);
}

} // namespace glossary
