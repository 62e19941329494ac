// The glossary, docs/terminology.md, held to the catalogue as it stands on
// disk: every key it names is declared, a "host" row's word stands in the
// fixed text it cites, and an "ours" row's word in a text the pack writes itself.
// A translator trusts "ours" to mean free to change; a wrong row breaks the
// link between a menu item and the fixed message it opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "lib/catalogue/host_texts.h"
#include "lib/catalogue/sources.h"
#include "lib/text/notation.h"
#include "lib/text/utf.h"
#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kGlossary = "docs/terminology.md";

struct Fixed {
  std::u16string text;
  int line; // in host_texts.def
};

// host_texts.def as it is on disk, each HOST_TEXT(Key, u"..." u"...") with its
// literals joined; the compiled copy would hide an edit made since the build.
std::map<std::string, Fixed> read_host_texts() {
  const std::string all = support::read_file(fs::path(ZEVIK_SOURCE_DIR) / catalogue::kHostTextFile);
  std::map<std::string, Fixed> texts;
  const std::string macro = "\nHOST_TEXT(";
  for (std::size_t at = all.find(macro); at != std::string::npos; at = all.find(macro, at)) {
    const int line = 2 + int(std::count(all.begin(), all.begin() + std::ptrdiff_t(at), '\n'));
    at += macro.size();
    std::size_t pos = all.find_first_not_of(" \n", at);
    const std::size_t key_end = all.find_first_of(", \n", pos);
    const std::string key = all.substr(pos, key_end - pos);
    std::u16string text;
    for (pos = all.find_first_not_of(", \n", key_end); all.compare(pos, 2, "u\"") == 0;
         pos = all.find_first_not_of(" \n", pos)) {
      std::string_view body = std::string_view(all).substr(pos + 2);
      body = body.substr(0, text::literal_end(body));
      pos += 2 + body.size() + 1;
      while (!body.empty()) {
        const std::size_t slash = body.find('\\');
        text += text::utf16(body.substr(0, slash)).value_or(u"\uFFFD");
        if (slash == std::string_view::npos)
          break;
        body.remove_prefix(slash + 1);
        EXPECT_EQ(text::read_escape(body, text), "") << catalogue::kHostTextFile << ":" << line;
      }
    }
    EXPECT_EQ(all.compare(pos, 1, ")"), 0) << catalogue::kHostTextFile << ":" << line << ": " << key
                                           << " is no HOST_TEXT(Key, u\"text\")";
    texts[key] = {text, line};
  }
  return texts;
}

std::vector<std::string> backticked_keys(std::string_view s) {
  static const std::regex key("`(Get[A-Za-z0-9_]+)`");
  std::vector<std::string> keys;
  for (std::cregex_iterator m(s.begin(), s.end(), key), end; m != end; ++m)
    keys.push_back((*m)[1]);
  return keys;
}

struct Row {
  int line;
  std::string estonian, set_by, example;
};

std::vector<Row> glossary_rows(const std::string& glossary) {
  std::vector<Row> rows;
  const std::vector<std::string> lines = support::lines_of(glossary);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (!l.starts_with("| ") || l.starts_with("| English term") || !l.ends_with(" |"))
      continue;
    std::vector<std::string> cells;
    for (std::size_t from = 2, bar; (bar = l.find(" | ", from)) != std::string::npos;
         from = bar + 3)
      cells.push_back(l.substr(from, bar - from));
    cells.push_back(l.substr(l.rfind(" | ") + 3, l.size() - l.rfind(" | ") - 5));
    EXPECT_EQ(cells.size(), 4u) << kGlossary << ":" << i + 1 << ": a row has four cells: " << l;
    if (cells.size() == 4)
      rows.push_back({int(i + 1), cells[1], cells[2],
                      backticked_keys(cells[3]).empty() ? cells[3] : backticked_keys(cells[3])[0]});
  }
  return rows;
}

char16_t folded(char16_t c) {
  if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
    return char16_t(c + 0x20);
  if (c == 0x160 || c == 0x17D) // Š, Ž
    return char16_t(c + 1);
  return c;
}

std::u16string folded(std::u16string s) {
  for (char16_t& c : s)
    c = folded(c);
  return s;
}

// An inflected word is matched by its stem: the word less its last four
// letters, but never shorter than three ("ennistamine" by "ennista", found in
// "ennistada"; "võta" by "võt", found in "võtta"), case-insensitively, anywhere in the
// cited text, so that a compound such as "Vaikeväärtused" holds "vaike". A cell's note after
// "; " belongs to the whole cell and is no word; the rest is split at " / " into its
// alternatives first, and each alternative's own note, after ":", "," or " (", is cut then, so
// every alternative is held ("nihe (the amount) / nihutamine (the effect)"). Each word of each
// alternative must stand in one of the cited texts; a single letter is no word.
std::vector<std::vector<std::u16string>> stems_of(std::string cell) {
  cell = cell.substr(0, cell.find("; "));
  std::vector<std::vector<std::u16string>> alternatives;
  for (std::size_t from = 0;;) {
    const std::size_t slash = cell.find(" / ", from);
    std::vector<std::u16string> stems;
    std::string phrase = cell.substr(from, slash == std::string::npos ? slash : slash - from);
    phrase = phrase.substr(0, std::min({phrase.find(':'), phrase.find(','), phrase.find(" (")}));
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

struct Glossary {
  std::string text = support::read_file(fs::path(ZEVIK_SOURCE_DIR) / kGlossary);
  std::set<std::string> keys;
  std::map<std::string, Fixed> fixed = read_host_texts();
  std::map<std::string, catalogue::SourceEntry> tables; // the texts as the tables hold them
  Glossary() {
    for (catalogue::SourceEntry& e : catalogue::read_sources(ZEVIK_SOURCE_DIR).entries) {
      keys.insert(e.key);
      tables.emplace(e.key, std::move(e));
    }
  }
};

const Glossary& glossary() {
  static const Glossary g;
  return g;
}

TEST(Terminology, EveryKeyTheGlossaryNamesIsDeclared) {
  const Glossary& g = glossary();
  ASSERT_FALSE(g.text.empty()) << kGlossary << " cannot be read";
  const std::vector<std::string> lines = support::lines_of(g.text);
  for (std::size_t i = 0; i < lines.size(); ++i)
    for (const std::string& key : backticked_keys(lines[i]))
      EXPECT_TRUE(g.keys.contains(key))
          << kGlossary << ":" << i + 1 << ": no table declares " << key;
}

// Each part of a "Set by" cell: "host", "ours", "host (`Key`, …)", "ours (`Key`)", or one
// such for each word, "hankimine: ours; hankige: host (`Key`)". A host word stands in the
// fixed texts it cites; an ours word in the pack's own text of its key.
TEST(Terminology, HostWordsStandInTheFixedTextTheyCiteAndOursKeysAreThePacksOwn) {
  const Glossary& g = glossary();
  const std::vector<Row> rows = glossary_rows(g.text);
  ASSERT_GT(rows.size(), 400u) << kGlossary << ": the table of terms was not found";
  for (const Row& row : rows) {
    const std::string where = std::string(kGlossary) + ":" + std::to_string(row.line) + ": ";
    for (std::size_t from = 0; from <= row.set_by.size();) {
      const std::size_t end = std::min(row.set_by.find("; ", from), row.set_by.size());
      std::string part = row.set_by.substr(from, end - from);
      from = end + 2;
      std::string word = row.estonian;
      if (const std::size_t colon = part.find(": "); colon != std::string::npos) {
        word = part.substr(0, colon);
        part = part.substr(colon + 2);
      }
      if (part.starts_with("ours")) {
        // the example key's text, or the keys in brackets: a changed text shows a stale row
        std::vector<std::string> keys = backticked_keys(part);
        if (keys.empty())
          keys.push_back(row.example);
        std::string texts;
        for (const std::string& key : keys) {
          if (g.fixed.contains(key))
            ADD_FAILURE() << where << "\"" << word << "\" is ours, but " << key
                          << " is the host's fixed text " << text::in_quotes(g.fixed.at(key).text)
                          << " (" << catalogue::kHostTextFile << ":" << g.fixed.at(key).line << ")";
          else if (const auto e = g.tables.find(key); e != g.tables.end())
            texts += " " + key + " " + text::in_quotes(e->second.text) + " (" + e->second.file +
                     ":" + std::to_string(e->second.line) + ")";
        }
        // Every alternative stands in an own text, and the key named holds one of them.
        const auto holds = [&](const catalogue::SourceEntry& e,
                               const std::vector<std::u16string>& stems) {
          return !g.fixed.contains(e.key) &&
                 std::ranges::all_of(stems, [&](const std::u16string& stem) {
                   return folded(e.text).find(stem) != std::u16string::npos;
                 });
        };
        bool named = false;
        for (const std::vector<std::u16string>& stems : stems_of(word)) {
          named = named || std::ranges::any_of(keys, [&](const std::string& key) {
                    const auto e = g.tables.find(key);
                    return e != g.tables.end() && holds(e->second, stems);
                  });
          EXPECT_TRUE(
              std::ranges::any_of(g.tables, [&](const auto& e) { return holds(e.second, stems); }))
              << where << "\"" << word << "\" is ours, but a part of it stands in none of the "
              << "pack's own texts: the row is stale";
        }
        EXPECT_TRUE(named) << where << "\"" << word
                           << "\" is ours, but does not stand in the text it names:" << texts;
        continue;
      }
      if (!part.starts_with("host")) {
        ADD_FAILURE() << where << "\"Set by\" is host or ours: " << part;
        continue;
      }
      // the example key's own text, when fixed, and the fixed texts in brackets
      std::vector<std::string> cited = backticked_keys(part);
      if (g.fixed.contains(row.example) || cited.empty())
        cited.insert(cited.begin(), row.example);
      std::string texts;
      bool all_fixed = true;
      for (const std::string& key : cited) {
        const auto found = g.fixed.find(key);
        if (found == g.fixed.end()) {
          ADD_FAILURE() << where << "\"" << word << "\" is the host's, but " << key
                        << " is a text the pack writes; cite a fixed text";
          all_fixed = false;
          continue;
        }
        texts += " " + key + " " + text::in_quotes(found->second.text) + " (" +
                 catalogue::kHostTextFile + ":" + std::to_string(found->second.line) + ")";
      }
      if (!all_fixed)
        continue;
      for (const std::vector<std::u16string>& stems : stems_of(word)) {
        const bool stands = std::ranges::all_of(stems, [&](const std::u16string& stem) {
          return std::ranges::any_of(cited, [&](const std::string& key) {
            return folded(g.fixed.at(key).text).find(stem) != std::u16string::npos;
          });
        });
        EXPECT_TRUE(stands) << where << "\"" << word
                            << "\" does not stand in the fixed text it cites:" << texts;
      }
    }
  }
}

} // namespace
