// The sources that export and import read.
#include "lib/po/tree.h"

#include "lib/catalogue/finding.h"
#include "lib/conventions/tree.h"
#include "lib/files/files.h"
#include "lib/glossary/glossary.h"
#include "lib/text/notation.h"
#include "lib/text/utf.h"
#include "lib/verdict/verdict.h"

namespace po {
namespace {

namespace fs = std::filesystem;
using catalogue::BadInput;

// Far beyond any table or PO file of the pack; a larger file is wrong input.
constexpr std::uintmax_t kMaxFileSize = 64 << 20;

} // namespace

std::string read_whole(const fs::path& path, const std::string& shown) {
  files::Refusal refusal;
  std::optional<std::string> bytes = files::read_file(path, kMaxFileSize, refusal);
  if (bytes)
    return std::move(*bytes);
  if (refusal.kind == files::Refusal::kTooLarge)
    throw BadInput(shown + " is too large to be a catalogue file");
  throw BadInput(files::not_read(shown, refusal));
}

// Lines are kept as offsets, not views, so they stay right when the Table, and its string with it,
// is moved into the map.
Table::Table(std::string all) : bytes(std::move(all)) {
  for (std::size_t begin = 0; begin < bytes.size();) {
    std::size_t end = bytes.find('\n', begin);
    // The next start is fixed before `end` is trimmed: "a\r\nb" gives [0,1) and [3,4). A final
    // line break starts no further line.
    const std::size_t next = end == bytes.npos ? bytes.size() : end + 1;
    end = end == bytes.npos ? bytes.size() : end;
    // Without end > begin, an empty line would test a byte that is not its own.
    if (end > begin && bytes[end - 1] == '\r')
      --end;
    lines.emplace_back(begin, end);
    begin = next;
  }
  // found once for the whole table, not searched for by every entry
  int last = 0;
  for (std::size_t n = 1; n <= lines.size(); ++n) {
    comment_above.push_back(last);
    if (text::trimmed(line(static_cast<int>(n))).starts_with("//"))
      last = static_cast<int>(n);
  }
}

std::string_view Table::line(int n) const {
  if (n < 1 || static_cast<std::size_t>(n) > lines.size())
    return {};
  auto [begin, end] = lines[static_cast<std::size_t>(n) - 1];
  std::string_view l(bytes.data() + begin, end - begin);
  if (n == 1)
    l = text::without_bom(l);
  return l;
}

Tree::Tree(const fs::path& repository) : root(repository), rules(repository) {
  sources = catalogue::read_sources(repository);
  // a missing or broken list is among the problems, refused below
  host = catalogue::read_host_keys(repository);
  if (!sources.problems.empty())
    throw BadInput(catalogue::finding_line(sources.problems.front()) +
                   " (the tables must read cleanly; see packtool check)");
  for (std::size_t i = 0; i < sources.entries.size(); ++i) {
    const catalogue::SourceEntry& e = sources.entries[i];
    // The index holds positions in sources.entries, so that vector must keep its order once this
    // is filled.
    index.emplace(e.key, i); // a key declared twice is among the problems refused above
    if (!tables.count(e.file))
      tables.emplace(e.file, Table(read_whole(root / e.file, e.file)));
  }
}

Tree::Tree(catalogue::Sources compiled, conventions::Rules compiled_rules)
    : sources(std::move(compiled)), rules(std::move(compiled_rules)) {
  host.read = true;
  for (std::size_t i = 0; i < sources.entries.size(); ++i) {
    index.emplace(sources.entries[i].key, i);
    // the build refuses a catalogue whose keys are not the host's
    host.keys.push_back({sources.entries[i].key, 0});
  }
}

Tree Tree::compiled() {
  catalogue::Sources sources;
  for (const catalogue::Entry& e : catalogue::compiled())
    sources.entries.push_back({std::string(e.key), std::u16string(e.text), std::string(e.file),
                               e.line, e.host, e.kind, std::string(e.sense), std::string(e.place),
                               std::string(e.caption)});
  return Tree(std::move(sources), conventions::compiled_rules());
}

std::string Tree::section(const catalogue::SourceEntry& e) const { return e.place; }

std::vector<catalogue::Finding> Tree::findings(const Changes& changes) const {
  catalogue::Sources would_be{sources.entries, {}};
  for (const auto& [i, text] : changes)
    would_be.entries.at(i).text = text;
  // the compiled record holds the glossary but no word list: the spelling is a
  // tree's, as on Windows
  if (root.empty()) {
    std::vector<catalogue::Finding> found = conventions::check_sources(root, would_be, rules);
    for (catalogue::Finding& f :
         glossary::check_text(glossary::compiled(), would_be.views(), rules.host))
      found.push_back(std::move(f));
    return found;
  }
  return verdict::check_sources(root, would_be, rules);
}

const catalogue::SourceEntry* Tree::entry(std::string_view key) const {
  const auto it = index.find(key);
  return it == index.end() ? nullptr : &sources.entries[it->second];
}

} // namespace po
