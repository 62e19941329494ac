// A PO file read by the project's own lexer, which alone knows lines and
// NULs; where libgettextpo is, it must read the file the same.
#include "lib/po/reading.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "lib/catalogue/finding.h"
#include "lib/po/as_gettext.h"
#include "lib/po/positions.h"
#include "lib/text/utf.h"

namespace po {
namespace {

using catalogue::BadInput;

// Whether the header's Content-Type field declares charset=UTF-8.
bool declares_utf8(const std::string& header) {
  for (std::size_t at = 0; at < header.size();) {
    std::size_t end = header.find('\n', at);
    end = end == header.npos ? header.size() : end;
    std::string line = header.substr(at, end - at);
    at = end + 1;
    if (!line.starts_with("Content-Type:"))
      continue;
    for (char& c : line)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return line.find("charset=utf-8") != line.npos;
  }
  return false;
}

// Where the first byte of `bytes` that does not decode as UTF-8 stands; npos for none.
std::size_t invalid_utf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const std::optional<text::Decoded> d = text::decode_utf8(bytes.substr(at));
    if (!d)
      return at;
    at += d->size;
  }
  return bytes.npos;
}

int line_at(std::string_view bytes, std::size_t at) {
  return 1 + static_cast<int>(std::count(bytes.begin(), bytes.begin() + at, '\n'));
}

// The entries of `bytes` as the lexer scanned them.
std::vector<PoEntry> entries_of(std::string_view bytes, const std::string& shown,
                                const std::optional<std::vector<Scanned>>& scanned) {
  if (!scanned)
    throw BadInput(shown +
                   ": packtool cannot tell at which line each entry stands (a layout it does "
                   "not read); save it again with msgcat " +
                   shown + " -o " + shown);

  // gettext reads a UTF-8 file as such throughout, and refuses bytes that are not
  if (const std::size_t bad = invalid_utf8(bytes); bad != bytes.npos)
    throw BadInput(catalogue::position(shown, line_at(bytes, bad)) +
                   ": bytes that are not UTF-8, which the file's charset must be");
  std::vector<PoEntry> entries;
  std::set<std::tuple<bool, std::string, std::string>> seen;
  bool utf8 = false;
  for (const Scanned& s : *scanned) {
    if (s.obsolete)
      continue;
    if (s.nul_line)
      throw BadInput(catalogue::finding_line(
          {s.has_context ? std::string(s.context.c_str()) : "", shown, s.nul_line,
           catalogue::Rule::PoEntry,
           "the entry holds a NUL (\\0, an escape whose low 8 bits are 0, or the byte itself), "
           "which a text cannot hold"}));
    if (!seen.emplace(s.has_context, s.context, s.id).second)
      throw BadInput(catalogue::position(shown, s.line) +
                     ": the same msgctxt and msgid stand twice; a PO file holds each once");
    if (!s.has_context && s.id.empty()) {
      utf8 = declares_utf8(s.str); // the header
      continue;
    }
    PoEntry e{s.line, s.id_line, s.str_line, std::nullopt, s.id, s.plural ? "" : s.str};
    if (s.has_context)
      e.key = s.context;
    e.fuzzy = s.fuzzy;
    e.plural = s.plural;
    entries.push_back(std::move(e));
  }
  if (entries.empty()) {
    const bool cr_only = bytes.find('\r') != bytes.npos && bytes.find('\n') == bytes.npos;
    throw BadInput(shown + " holds no entry of the catalogue" +
                   (cr_only ? " (its lines end in CR alone, which PO files do not take)"
                            : " (a header alone, or nothing that reads as an entry)"));
  }
  if (!utf8)
    throw BadInput(shown + ": the header does not declare charset=UTF-8");
  return entries;
}

} // namespace

std::vector<PoEntry> read_entries(std::string_view bytes, const std::string& shown) {
  bytes = text::without_bom(bytes); // as editors on Windows save it; no line of its own
  const std::optional<std::vector<Scanned>> scanned = scan(bytes);
  hold_to_gettext(bytes, shown, scanned);
  return entries_of(bytes, shown, scanned);
}

std::vector<PoEntry> lexed_entries(std::string_view bytes, const std::string& shown) {
  bytes = text::without_bom(bytes);
  return entries_of(bytes, shown, scan(bytes));
}

} // namespace po
