// Reading the table sources as the compiler reads them, line by line, with a
// finding for every line that declares no entry.
#include "lib/catalogue/sources.h"

#include <algorithm>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "lib/catalogue/cursor.h"
#include "lib/catalogue/host_keys.h"
#include "lib/files/files.h"
#include "lib/text/notation.h"
#include "lib/text/utf.h"

namespace catalogue {
namespace {

namespace fs = std::filesystem;

// The compiler's limit of nested #includes (200), less the pack's source
// that includes tables.def: a chain it builds is read, one deeper refused.
constexpr int kMaxDepth = 199;

// Quoted in findings where the line as a whole has the wrong shape. A change to the macros'
// arguments has to reach this text as well as the steps of read_line.
constexpr const char* kLineForm =
    "HOST or ENTRY(Key, u\"text\", Kind, \"English sense\"[, Caption])";

// One Reader makes one pass over a table and what it includes, depth first, so entries and
// problems land in out_ in the order in which the lines are met. The place and the sets of tables
// carry on through the whole pass, while chain_ holds just the tables open at the moment. A
// separate pass needs a new Reader, as in find_untabled, or the state of the first would run into
// it.
class Reader {
public:
  // Both are kept as references, so the path and the Sources must outlive the Reader.
  Reader(const fs::path& root, Sources& out) : root_(root), out_(out) {}

  // Every table read, relative to the repository.
  std::set<std::string> tables;
  // Lines that name a key but declare no entry: the key stands there all the
  // same, so it is not also reported as missing.
  std::vector<SourceEntry> broken;

  // `file` is relative to the repository; false if it cannot be read.
  bool read(const std::string& file, int depth) {
    files::Refusal refusal;
    const std::optional<std::string> bytes =
        files::read_file(root_ / files::path_of(file), kMaxTableBytes, refusal);
    // Nothing has been recorded yet, so after a false return include() can try another path
    // without entries being doubled.
    if (!bytes)
      return false;
    std::istringstream in(*bytes);
    read(in, file, depth);
    return true;
  }

  // The lines of `in` as those of the table `file`.
  void read(std::istream& in, const std::string& file, int depth) {
    // Normalised because find_untabled compares plain strings: "catalogue/../catalogue/a.def" is
    // stored as "catalogue/a.def". Findings keep the name by which the table was reached.
    tables.insert(files::utf8_of(files::path_of(file).lexically_normal()));
    // Pushed before the first line is read, so a table that includes itself already finds itself
    // here. Popped at the end, so a table included twice, one after the other, is no circle and is
    // read twice.
    chain_.push_back({file, identity(file)});
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      // as saved by an editor on Windows: a byte-order mark, CR LF line ends
      if (number == 1)
        line.erase(0, line.size() - text::without_bom(line).size());
      // getline takes off the LF alone; the CR would otherwise reach the parser as part of the
      // line.
      if (line.ends_with('\r'))
        line.pop_back();
      // Asked before any parsing, so comment lines are held to it too: a backslash ending a
      // comment would draw the next line into the comment. A line caught here yields neither an
      // entry nor a key in `broken`.
      if (std::string bad = misread(line); !bad.empty())
        problem(file, number, "", Rule::MisreadLine, bad);
      else
        read_line(file, number, line, depth);
    }
    chain_.pop_back();
  }

private:
  struct Reading {
    std::string file;     // as findings name it
    std::string identity; // the file itself, whatever name reached it
  };

  // Resolves links and dots so that two spellings of one file compare equal in the circle check.
  // If the file system cannot answer, the name is normalised as text instead.
  std::string identity(const std::string& file) const {
    std::error_code failed;
    const fs::path real = fs::weakly_canonical(root_ / files::path_of(file), failed);
    return files::utf8_of(failed ? files::path_of(file).lexically_normal() : real);
  }

  // What the compiler reads otherwise than the line shows: a bidirectional
  // control, which reorders what an editor shows (and which the build
  // refuses), and a backslash at the end, which joins the next line to this.
  static std::string misread(std::string_view line) {
    // E2 is the first UTF-8 byte of U+2000 to U+2FFF, the range that holds the embedding, override
    // and isolate controls. Decoding is tried at those bytes alone, and a sequence that does not
    // decode is passed over here.
    for (std::size_t at = 0; (at = line.find('\xE2', at)) != line.npos; ++at) {
      const std::optional<text::Decoded> d = text::decode_utf8(line.substr(at));
      if (d && text::is_bidi_control(d->c)) {
        std::u16string unit;
        text::append_utf16(d->c, unit);
        return "the line holds a bidirectional control, " + text::notation(unit, true) +
               ", which the compiler refuses: take it out";
      }
    }
    // Trimmed first, since GCC joins the lines even when blanks stand after the backslash.
    if (text::trimmed(line).ends_with('\\'))
      return "the line ends in a backslash, which joins the next line to it: take the backslash "
             "out";
    return "";
  }

  void problem(const std::string& file, int line, std::string key, Rule rule, std::string what) {
    out_.problems.push_back({std::move(key), file, line, rule, std::move(what)});
  }

  // Runs the parser below, then asks whether it added an entry for this very file and line. If a
  // key was read but the newest entry is from elsewhere, the line broke off after its key, and the
  // key goes to `broken` with an empty text. An #include leaves the key empty, so the entries it
  // brings in do not disturb the test.
  void read_line(const std::string& file, int number, std::string_view line, int depth) {
    std::string key;
    read_line(file, number, line, depth, key);
    if (!key.empty() && (out_.entries.empty() || out_.entries.back().file != file ||
                         out_.entries.back().line != number))
      broken.push_back({key, u"", file, number});
  }

  // Parses from left to right and stops at the first fault, so a line gets one finding about its
  // shape at most. The entry is stored as the last step, when the whole line has been read.
  void read_line(const std::string& file, int number, std::string_view line, int depth,
                 std::string& key) {
    Cursor at(line);
    if (at.at_end())
      return;
    if (at.take("#")) {
      if (!at.take("include") || !at.take("\""))
        return problem(file, number, "", Rule::TableLine,
                       "a preprocessor line other than #include \"table.def\"");
      // The name is cut from the line itself, between its first two double quotes. In #include
      // "menus.def" they stand at 9 and 19, so the name is the 9 characters from 10 on.
      const std::size_t open = line.find('"'), close = line.find('"', open + 1);
      if (close == line.npos)
        return problem(file, number, "", Rule::Include, "the #include has no closing double quote");
      const std::string name(line.substr(open + 1, close - open - 1));
      // the compiler on Linux reads a backslash as a letter of the name
      if (name.find('\\') != name.npos)
        return problem(file, number, "", Rule::Include,
                       "the #include names its folders with \\: write / between folders, as the "
                       "build reads it");
      return include(file, number, name, depth);
    }
    if (at.take("PLACE"))
      return read_place(file, number, at);
    const bool host = at.take("HOST");
    if (!host && !at.take("ENTRY"))
      return problem(file, number, "", Rule::TableLine,
                     std::string("the line is neither ") + kLineForm +
                         ", PLACE(\"where\") nor a comment");
    if (!at.take("("))
      return problem(file, number, "", Rule::TableLine,
                     std::string("no parenthesis after the macro: write ") + kLineForm);
    // Written to the caller's string at once: each return below this point leaves the key known to
    // the overload above.
    key = at.identifier();
    if (key.empty())
      return problem(file, number, "", Rule::TableLine, "the line names no key");
    if (!at.take(",") || !at.take("u\""))
      return problem(file, number, key, Rule::TableLine, "the key is not followed by , u\"text\"");
    SourceEntry e{key, u"", file, number, host};
    std::string bad = at.literal(e.text);
    // insert() succeeds once per table name, so a table saved in another encoding gets a single
    // finding instead of one for each of its lines.
    if (at.not_utf8 && not_utf8_.insert(file).second)
      problem(file, number, "", Rule::NotUtf8, std::string(rule_words(Rule::NotUtf8)));
    if (!bad.empty())
      return problem(file, number, key, Rule::TextLiteral, bad);
    // Without a comma there are three cases, told apart for the message: the line ends after the
    // text, a double quote cut the text short, or something else stands there.
    if (!at.take(",")) {
      if (at.take(")") && at.at_end())
        return problem(file, number, key, Rule::TableLine,
                       std::string("the line gives no kind and no English sense: write ") +
                           kLineForm);
      return problem(file, number, key, at.quote_follows() ? Rule::TextLiteral : Rule::TableLine,
                     at.quote_follows() ? "a double quote inside the text ends it early: write a "
                                          "double quote in a text as \\\""
                                        : "the text is not followed by , Kind, \"English sense\"");
    }
    const std::string kind = at.identifier();
    if (kind.empty())
      return problem(file, number, key, Rule::TableLine,
                     "the text is not followed by , Kind: the kinds are " +
                         std::string(kind_identifiers()));
    const Kind* known = kind_of(kind);
    // The unknown name is cut to 64 characters in the message, so a garbled line cannot swell the
    // finding.
    if (!known)
      return problem(file, number, key, Rule::UnknownKind,
                     "no kind is called " + kind.substr(0, 64) + ": the kinds are " +
                         std::string(kind_identifiers()));
    e.kind = *known;
    if (!at.take(",") || !at.take("\""))
      return problem(file, number, key, Rule::TableLine,
                     "the kind is not followed by , \"English sense\"");
    if (bad = at.narrow_literal(e.sense, "the English sense"); !bad.empty())
      return problem(file, number, key, Rule::TableLine, bad);
    // The conversion serves as a test and its result is dropped. Unlike the text above, a bad
    // sense is reported for each line, with its key.
    if (!text::utf16(e.sense))
      return problem(file, number, key, Rule::NotUtf8, "the English sense is not UTF-8");
    // Only the form is checked here. The caption may be declared further down or in a later table,
    // so check_captions looks it up once everything is read.
    if (at.take(",")) {
      e.caption = at.identifier();
      if (e.caption.empty())
        return problem(file, number, key, Rule::TableLine,
                       "the English sense is followed by no caption's key: an item of a "
                       "sub-menu names the key of its caption");
    }
    if (!at.take(")") || !at.at_end())
      return problem(file, number, key, Rule::TableLine,
                     e.caption.empty() ? "the English sense is not followed by a closing "
                                         "parenthesis (or , and the key of a sub-menu's caption)"
                                       : "the caption's key is not followed by a closing "
                                         "parenthesis");
    // The place holds for the entries that follow until the next PLACE. It is not reset where a
    // table begins or ends, so it carries into an included table and back out of it.
    e.place = place_;
    out_.entries.push_back(std::move(e));
  }

  // place_ changes in the last step alone; after a faulty PLACE line the entries keep the place
  // before it.
  void read_place(const std::string& file, int number, Cursor& at) {
    std::string where;
    if (!at.take("(") || !at.take("\""))
      return problem(file, number, "", Rule::TableLine, "PLACE is not followed by (\"where\")");
    if (std::string bad = at.narrow_literal(where, "the place"); !bad.empty())
      return problem(file, number, "", Rule::TableLine, bad);
    if (!at.take(")") || !at.at_end())
      return problem(file, number, "", Rule::TableLine,
                     "the PLACE is not followed by a closing parenthesis");
    if (!text::utf16(where))
      return problem(file, number, "", Rule::NotUtf8, "the PLACE is not UTF-8");
    place_ = std::move(where);
  }

  void include(const std::string& from, int line, const std::string& name, int depth) {
    // every path from UTF-8, never the narrow encoding Windows' library reads
    const std::string beside =
        files::utf8_of(files::path_of(from).parent_path() / files::path_of(name));
    // From catalogue/tables.def, "menus.def" is first sought as catalogue/menus.def.
    // "catalogue/menus.def" would be catalogue/catalogue/menus.def there, which is normally no
    // file, so the name is then taken from the repository.
    const std::string target = fs::is_regular_file(root_ / files::path_of(beside)) ? beside : name;
    const std::string reached = identity(target);
    // Asked before the depth limit, which would otherwise be what ends a circle, with a message
    // that misleads. The names start at the repeated table: for tables, a, b and a again, the
    // finding shows a -> b -> a.
    const auto circle = std::find_if(chain_.begin(), chain_.end(),
                                     [&](const Reading& r) { return r.identity == reached; });
    if (circle != chain_.end()) {
      std::string names;
      for (auto r = circle; r != chain_.end(); ++r)
        names += text::notation(Cursor(r->file).rest_as_text(), false) + " -> ";
      return problem(from, line, "", Rule::Include,
                     "the tables include one another in a circle: " + names +
                         text::notation(Cursor(target).rest_as_text(), false) +
                         ": take this #include out");
    }
    // The first table has depth 0, so the deepest one read has depth 198, the 199th of its chain.
    if (depth + 1 >= kMaxDepth)
      return problem(from, line, "", Rule::Include,
                     "the tables are nested more than " + std::to_string(kMaxDepth) +
                         " deep, more than the compiler reads: include " +
                         text::notation(Cursor(target).rest_as_text(), false) +
                         " from a table nearer catalogue/tables.def");
    if (target == beside && read(beside, depth + 1))
      return;
    if (!fs::is_regular_file(root_ / files::path_of(name)) || !read(name, depth + 1))
      // the name as UTF-8 even when the table is not, so the finding is printable
      problem(from, line, "", Rule::Include,
              "cannot read the table " + text::notation(Cursor(name).rest_as_text(), false));
  }

  const fs::path& root_;
  Sources& out_;
  std::set<std::string> not_utf8_; // tables already reported
  std::vector<Reading> chain_;     // the tables being read, each including the next
  std::string place_;              // of the PLACE line last read
};

// Tables in catalogue/ that tables.def does not include: their entries are
// never built. Returns the keys they declare.
std::set<std::string> find_untabled(const fs::path& root, const std::set<std::string>& tables,
                                    Sources& out) {
  std::error_code ignored;
  // Directory order is unspecified, so the names are sorted to keep the findings in the same order
  // on each run. The vector hides the namespace of the same name, hence the leading :: in the
  // loop.
  std::vector<std::string> files;
  for (const auto& f : fs::directory_iterator(root / "catalogue", ignored))
    if (f.path().extension() == ".def" && f.is_regular_file(ignored))
      files.push_back("catalogue/" + ::files::utf8_of(f.path().filename()));
  std::sort(files.begin(), files.end());
  std::set<std::string> keys;
  for (const std::string& file : files) {
    if (tables.count(file))
      continue;
    Sources table;
    // Read into a Sources of its own: these entries must not join the catalogue, so just their
    // keys and their number are used.
    Reader(root, table).read(file, 0);
    for (const SourceEntry& e : table.entries)
      keys.insert(e.key);
    out.problems.push_back({"", file, 1, Rule::Untabled,
                            "catalogue/tables.def does not include this table, so the pack lacks "
                            "its " +
                                std::to_string(table.entries.size()) + " entries: add #include \"" +
                                file + "\" there"});
  }
  return keys;
}

// An item names the caption it completes, which must be a sub-menu caption.
void check_captions(Sources& sources) {
  // The map views the keys inside sources.entries, which must not change meanwhile; the loop below
  // adds to problems alone. emplace keeps the first kind of a key that is declared twice.
  std::unordered_map<std::string_view, Kind> kinds;
  for (const SourceEntry& e : sources.entries)
    kinds.emplace(e.key, e.kind);
  for (const SourceEntry& e : sources.entries) {
    if (e.caption.empty())
      continue;
    const auto found = kinds.find(e.caption);
    if (found == kinds.end() || found->second != Kind::SubmenuCaption)
      sources.problems.push_back(
          {e.key, e.file, e.line, Rule::Caption,
           e.caption.substr(0, 64) +
               (found == kinds.end() ? " is no key of the catalogue" : " is no sub-menu caption") +
               ": the last field names the sub-menu caption that this item completes"});
  }
}

} // namespace

// The values are given by position, so their order must follow the members of Entry. Adding to
// `entries` afterwards can leave the views dangling.
std::vector<Entry> Sources::views() const {
  std::vector<Entry> all;
  all.reserve(entries.size());
  for (const SourceEntry& e : entries)
    all.push_back({e.key, e.text, e.file, e.line, e.host, e.kind, e.sense, e.place, e.caption});
  return all;
}

void in_table_order(std::vector<Finding>& findings, const Sources& sources) {
  std::unordered_map<std::string_view, std::size_t> rank;
  // emplace ignores a file it already holds, so ranks count up by first appearance: entries from
  // a.def, a.def and b.def give a.def 0 and b.def 1.
  for (const SourceEntry& e : sources.entries)
    rank.emplace(e.file, rank.size());
  for (const Finding& f : sources.problems)
    rank.emplace(f.file, rank.size());
  for (const Finding& f : findings)
    rank.emplace(f.file, rank.size());
  std::stable_sort(findings.begin(), findings.end(), [&](const Finding& a, const Finding& b) {
    const std::size_t ra = rank.at(a.file), rb = rank.at(b.file);
    return ra != rb ? ra < rb : a.line < b.line;
  });
}

// The order matters: find_untabled needs the finished set of tables, check_captions every entry,
// and check_keys both the entries and the broken lines.
Sources read_sources(const fs::path& repository) {
  Sources sources;
  Reader reader(repository, sources);
  if (!reader.read("catalogue/tables.def", 0))
    throw BadInput("cannot read " + files::utf8_of(repository / "catalogue/tables.def"));
  const std::set<std::string> untabled = find_untabled(repository, reader.tables, sources);
  check_captions(sources);

  const HostKeys host = read_host_keys(repository);
  sources.problems.insert(sources.problems.end(), host.problems.begin(), host.problems.end());
  for (Finding& f : keys_against_record(host))
    sources.problems.push_back(std::move(f));
  // These views point into sources.entries and reader.broken, so neither may grow until check_keys
  // has returned.
  std::vector<Entry> declared = sources.views();
  for (const SourceEntry& e : reader.broken)
    declared.push_back({e.key, e.text, e.file, e.line});
  // A key declared just in an untabled table would also be reported at the key list. That finding
  // is dropped; those at a table's own line stay.
  for (Finding& f : check_keys(declared, host))
    // the untabled table's finding already stands for its keys
    if (f.file != kHostKeyFile || !untabled.count(f.key))
      sources.problems.push_back(std::move(f));
  return sources;
}

fs::path find_repository(const fs::path& start) {
  std::error_code ignored;
  // Made absolute first, as the parents of a relative path run out at the starting folder. If that
  // fails the path is empty and the loop does not run.
  for (fs::path dir = fs::absolute(start, ignored); !dir.empty(); dir = dir.parent_path()) {
    if (fs::is_regular_file(dir / "catalogue" / "tables.def", ignored))
      return dir;
    // The root is its own parent; without this the loop would never end.
    if (dir == dir.parent_path())
      break;
  }
  return {};
}

fs::path repository_of(const std::string& folder) {
  const std::string shown = folder.empty() ? "the current folder" : folder;
  const fs::path start = folder.empty() ? fs::current_path() : files::path_of(folder);
  std::error_code ignored;
  // Tested apart from the search, so that a mistyped folder is not reported as lying outside the
  // sources.
  if (!fs::is_directory(start, ignored))
    throw BadInput("no such folder: " + shown);
  fs::path repository = find_repository(start);
  if (repository.empty())
    throw BadInput(shown +
                   " is not within the pack's sources: no catalogue/tables.def there or above");
  return repository;
}

// Gives the findings of the lines alone: captions, host keys and untabled tables are checked in
// read_sources, since they need the whole catalogue.
Sources read_table(const fs::path& repository, const std::string& file) {
  Sources sources;
  Reader reader(repository, sources);
  if (!reader.read(file, 0))
    throw BadInput("cannot read " + file);
  return sources;
}

// `file` need not exist on disk. Its name still counts, as it stands in the findings and decides
// where an #include is sought first.
Sources parse_table(const fs::path& repository, const std::string& file, std::string_view bytes) {
  Sources sources;
  Reader reader(repository, sources);
  std::istringstream in{std::string(bytes)};
  reader.read(in, file, 0);
  return sources;
}

} // namespace catalogue
