// packtool check: the catalogue's conventions over the table sources, before
// anything is compiled; the whole catalogue from a folder, or one table.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

#include "lib/binary/image_file.h"
#include "lib/catalogue/sources.h"
#include "lib/conventions/conventions.h"
#include "lib/conventions/tree.h"
#include "lib/files/files.h"
#include "lib/text/notation.h"
#include "lib/text/utf.h"
#include "lib/verdict/verdict.h"
#include "tools/packtool/subcommand.h"

namespace packtool {
namespace {

namespace fs = std::filesystem;

int report(const catalogue::Sources& sources, std::vector<catalogue::Finding> findings,
           Output& output, const std::string& notes = "") {
  for (const catalogue::Finding& f : findings)
    output.out += catalogue::finding_line(f) + '\n';
  output.out += notes;
  output.out +=
      text::counted(sources.entries.size(), "entry", "entries") + ", " +
      (findings.empty() ? "no findings" : text::counted(findings.size(), "finding", "findings")) +
      (verdict::spells() ? "" : verdict::kUnspelt) + '\n';
  return findings.empty() ? 0 : 1;
}

// A line for each temporary table that a killed import left: no finding, as
// the pack is built from the tables alone, but a file nobody would keep.
std::string leftover_notes(const fs::path& repository, const catalogue::Sources& sources) {
  std::set<std::string> tables;
  for (const catalogue::SourceEntry& e : sources.entries)
    tables.insert(e.file);
  std::string notes;
  for (const std::string& table : tables)
    for (const fs::path& left :
         files::leftovers_of(repository / files::path_of(table), repository)) {
      const fs::path inside = left.lexically_relative(repository);
      notes += files::utf8_of(inside.empty() || *inside.begin() == ".." ? left : inside) +
               ": a temporary table left by an import that was killed; the next import "
               "removes it\n";
    }
  return notes;
}

int check_folder(const std::string& path, Output& output) {
  const fs::path repository = catalogue::repository_of(path);
  conventions::Checked checked = verdict::check_tree(repository);
  const std::string notes = leftover_notes(repository, checked.sources);
  return report(checked.sources, std::move(checked.findings), output, notes);
}

// Refuses, in words that say what it is, a file that cannot be a table.
void expect_table(const fs::path& file, const std::string& shown) {
  files::Refusal refusal;
  const std::optional<std::string> bytes =
      files::read_file(file, catalogue::kMaxTableBytes, refusal);
  if (!bytes && refusal.kind == files::Refusal::kTooLarge)
    throw BadInput(shown + " is " + std::to_string(refusal.size) +
                   " bytes, far larger than a catalogue table: it is no table");
  if (!bytes)
    throw BadInput("cannot read " + shown);
  const std::string& content = *bytes;
  if (binary::format_of(content) != binary::Format::Other)
    throw BadInput(shown + " is a library or program, not a catalogue table "
                           "(packtool dump reads built packs)");
  if (content.find('\0') != content.npos)
    throw BadInput(shown + " is a binary file, not a catalogue table");
  // A table is mostly HOST, ENTRY and PLACE lines; a text that only quotes a few is none.
  std::size_t lines = 0, table_lines = 0;
  for (std::size_t start = 0; start < content.size();) {
    const std::size_t end = std::min(content.find('\n', start), content.size());
    std::string_view line(content.data() + start, end - start);
    if (start == 0)
      line = text::without_bom(line);
    line = text::trimmed(line);
    if (!line.empty() && !line.starts_with("//")) {
      ++lines;
      table_lines += line.starts_with("ENTRY") || line.starts_with("HOST") ||
                     line.starts_with("PLACE") || line.starts_with("#include");
    }
    start = end + 1;
  }
  if (table_lines == 0)
    throw BadInput(shown +
                   " holds no ENTRY or HOST(Key, u\"text\", ...) line: it is no catalogue table");
  if (table_lines * 2 < lines)
    throw BadInput(shown + " is no catalogue table: most of its lines are not HOST or "
                           "ENTRY(Key, u\"text\", ...)");
}

int check_table(const fs::path& file, const std::string& shown, Output& output) {
  expect_table(file, shown);
  // Findings name the table from the repository when it lies in one.
  const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  fs::path repository = catalogue::find_repository(folder);
  std::string name = shown;
  if (!repository.empty()) {
    repository = repository.lexically_normal();
    const fs::path inside = fs::absolute(file).lexically_normal().lexically_relative(repository);
    if (!inside.empty() && *inside.begin() != "..")
      name = files::utf8_of(inside);
    else
      repository.clear();
  }
  const catalogue::Sources sources = catalogue::read_table(repository, name);

  // Of the checker's findings, those on lines read here; the others (keys the
  // host calls that other tables hold) are about the whole catalogue.
  std::set<std::string> read = {name};
  for (const catalogue::SourceEntry& e : sources.entries)
    read.insert(e.file);
  // The rule files of the table's tree; a table outside any (a copy sent by
  // mail) takes those of the tree the tool runs in, if it runs in one.
  const fs::path ruled = repository.empty() ? catalogue::find_repository(".") : repository;
  // and the rule files' own lines, which rule this table too
  for (const char* file : verdict::kRuleFiles)
    read.insert(file);
  std::vector<catalogue::Finding> findings = sources.problems;
  const catalogue::Sources entries{sources.entries, {}};
  for (catalogue::Finding& f :
       ruled.empty() ? conventions::check_sources(ruled, entries,
                                                  conventions::Rules(catalogue::HostTexts{}, {}))
                     : verdict::check_sources(ruled, entries, conventions::Rules(ruled)))
    if (read.count(f.file))
      findings.push_back(std::move(f));
  catalogue::in_table_order(findings, sources);
  return report(sources, std::move(findings), output);
}

int check(const std::string& path, Output& output) {
  const std::string shown = path.empty() ? "the current folder" : path;
  const fs::path start = path.empty() ? fs::current_path() : files::path_of(path);
  std::error_code failed;
  const fs::file_status status = fs::status(start, failed);
  switch (status.type()) {
  case fs::file_type::not_found:
    throw BadInput("no such file or folder: " + shown);
  case fs::file_type::directory:
    return check_folder(path, output);
  case fs::file_type::regular:
    return check_table(start, shown, output);
  case fs::file_type::none:
  case fs::file_type::unknown:
    throw BadInput("cannot reach " + shown);
  default:
    throw BadInput(shown + " is " + files::kind_of(status.type()) +
                   ", neither a folder nor a catalogue table");
  }
}

} // namespace

Run add_check(Command& command) {
  command.describe(
      "Checks the catalogue tables as the build does: their keys against the host's, "
      "their texts against the catalogue's conventions and the texts the host fixes, the "
      "release facts against their forms and, where the tool has Hunspell (Linux), "
      "every word against the dictionary and the pack's word list.",
      "PATH is the pack's source folder, or a folder inside it, and then every table that\n"
      "catalogue/tables.def includes is checked; or it is one table (catalogue/*.def), and\n"
      "then only that table. Without PATH, the current folder. Each finding is printed as\n"
      "FILE:LINE: KEY: what is wrong, FILE from the repository; the last line counts the\n"
      "entries and findings, and says so when the spelling was not checked. The rule\n"
      "files (lib/conventions/*.def, lib/catalogue/host_texts.def, lib/spell/words.txt)\n"
      "are read from the same tree, so an edit to one holds at once. Exit status 1 when\n"
      "there is a finding; the build stops at the same findings.");
  auto path = std::make_shared<std::string>();
  command.argument("PATH", *path, "the pack's sources, or one table");
  return [path](Output& output) { return check(*path, output); };
}

} // namespace packtool
