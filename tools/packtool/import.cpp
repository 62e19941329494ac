// packtool import: a PO file's translations back into the catalogue tables,
// only when the tables they make pass the conventions check.
#include <algorithm>
#include <memory>

#include "lib/catalogue/sources.h"
#include "lib/po/po.h"
#include "lib/po/tree.h"
#include "lib/text/notation.h"
#include "lib/verdict/verdict.h"
#include "tools/packtool/subcommand.h"

namespace packtool {
namespace {

// The entries left alone, in one line: a template or a file of many fuzzy
// entries would list hundreds.
std::string left_alone(const po::Imported& imported) {
  // skipped holds both sorts of entry and fuzzy counts one of them, so the rest have no
  // translation: 12 skipped with 5 fuzzy leaves 7. fuzzy must not exceed the size of skipped, or
  // the unsigned subtraction would wrap.
  const std::size_t fuzzy = imported.fuzzy, empty = imported.skipped.size() - fuzzy;
  std::string why;
  if (empty)
    why = std::to_string(empty) + " with no translation";
  // The comma is added only when the first part is there: 7 with no translation, 5 marked fuzzy.
  // The caller asks for this line only when something was skipped, so the brackets are not left
  // without a reason.
  if (fuzzy)
    why += (why.empty() ? "" : ", ") + std::to_string(fuzzy) + " marked fuzzy";
  return imported.shown + ": " +
         text::counted(imported.skipped.size(), "entry left alone", "entries left alone") + " (" +
         why + "; --verbose lists each)";
}

struct Options {
  std::string file, dir;
  bool dry_run = false, verbose = false;
};

// The import, or its dry run; packtool.exe has the dry run alone, which
// needs no tree: without DIR it judges by the release's compiled record.
po::Imported imported_by(const Options& options) {
#if defined(_WIN32)
  // Thrown before any tree is looked for; main_with turns it into one line on standard error and
  // exit status 2.
  if (!options.dry_run)
    throw BadInput("import writes the tables, which the Linux tool alone does: packtool.exe "
                   "import --dry-run FILE checks a PO file (see packtool import --help)");
  const po::Tree tree =
      options.dir.empty() ? po::Tree::compiled() : po::Tree(catalogue::repository_of(options.dir));
  return po::check_po(options.file, options.file, tree);
#else
  // Both platforms return the same kind of result, so the report in add_import needs no case for
  // either.
  return po::import_catalogue(options.file, options.file, catalogue::repository_of(options.dir),
                              options.dry_run);
#endif
}

} // namespace

Run add_import(Command& command) {
  // Shared because the parser fills it and the returned function reads it, both after add_import
  // has ended.
  auto options = std::make_shared<Options>();
  command.describe(
      "Writes the msgstr of each entry of a PO file into its table line, when the "
      "tables it makes pass packtool check; else lists every finding and writes "
      "nothing (Linux only; packtool.exe has --dry-run alone).",
      "An entry marked fuzzy or with an empty msgstr is left alone and counted, --verbose lists\n"
      "it with its line; one whose msgstr the table already holds is said, and an import can be\n"
      "run again. A\n"
      "file that is no PO file, not UTF-8, holds a NUL in any spelling or no entry of the\n"
      "catalogue is refused in one line, exit status 2. Every other problem (an entry that\n"
      "names no key of the host's, a table changed since the export to a third text, a\n"
      "character beyond U+FFFF) and every finding packtool check makes of the tables the\n"
      "import would write is listed at the PO file's line (the msgstr, or the msgctxt of a\n"
      "wrong key), then the table's, by PO line; then nothing is written and the exit status\n"
      "is 1. One import at a time works on a tree; another waits for it. With --dry-run it\n"
      "also lists each text it would change, PO:LINE: KEY: \"old\" → \"new\", writes nothing\n"
      "and exits as the import would. packtool.exe import --dry-run FILE needs no sources: it\n"
      "judges by the release's own texts and rules, compiled into it; given DIR, by DIR's.");
  command.argument("FILE", options->file, "the PO file, as packtool export wrote it",
                   Need::required);
  command.argument("DIR", options->dir,
                   "the pack's source folder; without it, found from the current one");
  command.flag("--verbose", options->verbose,
               "lists each entry left alone with its line, not only how many");
  command.flag("--dry-run", options->dry_run,
               "lists every finding and every text the import would change, and writes "
               "nothing: for a PO file received, before it is imported");
  return [options](Output& o) {
    // The import is over once this returns, and the rest only reports it. listed points into this
    // object, so it must stay alive and unchanged until the lines are printed.
    const po::Imported imported = imported_by(*options);
    // what the translator wrote, by the PO file's line; the tables' own findings after
    std::vector<const catalogue::Finding*> listed;
    // Skipped entries, findings and notes go in by turns, and the stable sort keeps that order for
    // equal PO lines: a skipped entry comes before a finding on the same line.
    if (options->verbose)
      for (const catalogue::Finding& s : imported.skipped)
        listed.push_back(&s);
    for (const catalogue::Finding& f : imported.findings)
      listed.push_back(&f);
    for (const catalogue::Finding& f : imported.notes)
      listed.push_back(&f);
    const std::string& po_name = imported.shown;
    std::stable_sort(listed.begin(), listed.end(), [&](const auto* a, const auto* b) {
      const bool a_po = a->file == po_name, b_po = b->file == po_name;
      return a_po != b_po ? a_po : a_po && a->line < b->line;
    });
    for (const catalogue::Finding* f : listed)
      o.out += catalogue::finding_line(*f) + '\n';
    // With --verbose the same entries were listed one by one above, so the summary would only
    // repeat them.
    if (!options->verbose && !imported.skipped.empty())
      o.out += left_alone(imported) + '\n';
    // Comes before the return for findings, so a dry run shows the changes even when the import
    // would be refused.
    if (options->dry_run)
      for (const catalogue::Finding& c : imported.changes)
        o.out += catalogue::finding_line(c) + '\n';
    for (const std::string& left : imported.removed)
      o.out += catalogue::shown_file(left) +
               (options->dry_run ? ": would be removed" : ": removed") +
               ", a temporary table left by an import that was killed\n";
    const std::size_t n = imported.findings.size();
    const std::string unspelt = verdict::spells() ? "" : std::string(verdict::kUnspelt);
    // Findings take precedence over the dry run in the wording, since with them nothing is written
    // in either mode.
    const std::string changes = text::counted(imported.changed, "text", "texts") +
                                (n                  ? " would have changed in "
                                 : options->dry_run ? " would change in "
                                                    : " changed in ") +
                                text::counted(imported.tables.size(), "table", "tables");
    // Only findings decide the exit status. Notes and skipped entries are listed but leave it at
    // 0, and a dry run follows the same rule.
    if (n != 0) {
      o.out += text::counted(n, "finding", "findings") + ", nothing written (" + changes + ")" +
               unspelt + '\n';
      return 1;
    }
    o.out += changes + ", " + std::to_string(imported.skipped.size()) + " left alone, no findings" +
             (options->dry_run ? ", nothing written (a dry run)" : "") + unspelt + '\n';
    return 0;
  };
}

} // namespace packtool
