// packtool import: a PO file's translations back into the catalogue tables,
// only when the tables they make pass the conventions check.
#include <memory>

#include "lib/catalogue/sources.h"
#include "lib/po/po.h"
#include "lib/text/notation.h"
#include "tools/packtool/subcommand.h"

namespace packtool {

Run add_import(CLI::App& app) {
  struct Options {
    std::string file, dir;
  };
  auto options = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand(
      "import", "Writes the msgstr of each entry of a PO file into its table line, when the "
                "tables it makes pass packtool check; else lists every finding and writes "
                "nothing (Linux only).");
  command->footer(
      "Each finding names the PO file's line, then the table's. An entry whose msgstr the\n"
      "table already holds is done, so an import can be run again. One import at a time\n"
      "works on a tree; another waits for it.");
  command->add_option("FILE", options->file, "the PO file, as packtool export wrote it")
      ->required();
  command->add_option("DIR", options->dir,
                      "the pack's source folder; without it, found from the current one");
  return [options](Output& o) {
    const std::filesystem::path repository = catalogue::repository_of(options->dir);
    const po::Imported imported = po::import_catalogue(options->file, options->file, repository);
    for (const std::string& s : imported.skipped)
      o.out += s + '\n';
    for (const std::string& f : imported.findings)
      o.out += f + '\n';
    const std::size_t n = imported.findings.size();
    if (n != 0) {
      o.out += text::counted(n, "finding", "findings") + ", nothing written (" +
               std::to_string(imported.changed) + " texts would have changed in " +
               std::to_string(imported.tables.size()) + " tables)\n";
      return 1;
    }
    o.out += std::to_string(imported.changed) + " texts changed in " +
             std::to_string(imported.tables.size()) + " tables, " +
             std::to_string(imported.skipped.size()) + " left alone, no findings\n";
    return 0;
  };
}

} // namespace packtool
