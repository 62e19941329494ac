// packtool import: a PO file's translations back into the catalogue tables,
// only when the tables they make pass the conventions check.
#include <memory>

#include "lib/catalogue/sources.h"
#include "lib/po/po.h"
#include "lib/text/notation.h"
#include "tools/packtool/subcommand.h"

namespace packtool {

Run add_import(Command& command) {
  struct Options {
    std::string file, dir;
    bool dry_run = false;
  };
  auto options = std::make_shared<Options>();
  command.describe(
      "Writes the msgstr of each entry of a PO file into its table line, when the "
      "tables it makes pass packtool check; else lists every finding and writes "
      "nothing (Linux only).",
      "An entry marked fuzzy or with an empty msgstr is left alone and listed with its line;\n"
      "one whose msgstr the table already holds is done, so an import can be run again. A\n"
      "file that is no PO file, not UTF-8, holds a NUL in any spelling or no entry of the\n"
      "catalogue is refused in one line, exit status 2. Every other problem (an entry that\n"
      "names no key of the host's, a table changed since the export to a third text, a\n"
      "character beyond U+FFFF) and every finding packtool check makes of the tables the\n"
      "import would write is listed at the PO file's line (the msgstr, or the msgctxt of a\n"
      "wrong key), then the table's, by PO line; then nothing is written and the exit status\n"
      "is 1. One import at a time works on a tree; another waits for it. With --dry-run it\n"
      "also lists each text it would change, PO:LINE: KEY: \"old\" → \"new\", writes nothing\n"
      "and exits as the import would.");
  command.argument("FILE", options->file, "the PO file, as packtool export wrote it",
                   Need::required);
  command.argument("DIR", options->dir,
                   "the pack's source folder; without it, found from the current one");
  command.flag("--dry-run", options->dry_run,
               "lists every finding and every text the import would change, and writes "
               "nothing: for a PO file received, before it is imported");
  return [options](Output& o) {
    const std::filesystem::path repository = catalogue::repository_of(options->dir);
    const po::Imported imported =
        po::import_catalogue(options->file, options->file, repository, options->dry_run);
    for (const catalogue::Finding& s : imported.skipped)
      o.out += catalogue::finding_line(s) + '\n';
    for (const catalogue::Finding& f : imported.findings)
      o.out += catalogue::finding_line(f) + '\n';
    if (options->dry_run)
      for (const catalogue::Finding& c : imported.changes)
        o.out += catalogue::finding_line(c) + '\n';
    for (const std::string& left : imported.removed)
      o.out += catalogue::shown_file(left) +
               (options->dry_run ? ": would be removed" : ": removed") +
               ", a temporary table left by an import that was killed\n";
    const std::size_t n = imported.findings.size();
    const std::string changes = text::counted(imported.changed, "text", "texts") +
                                (n                  ? " would have changed in "
                                 : options->dry_run ? " would change in "
                                                    : " changed in ") +
                                text::counted(imported.tables.size(), "table", "tables");
    if (n != 0) {
      o.out += text::counted(n, "finding", "findings") + ", nothing written (" + changes + ")\n";
      return 1;
    }
    o.out += changes + ", " + std::to_string(imported.skipped.size()) + " left alone, no findings" +
             (options->dry_run ? ", nothing written (a dry run)\n" : "\n");
    return 0;
  };
}

} // namespace packtool
