// packtool import: a PO file's translations back into the catalogue tables,
// then the conventions check over the result.
#include <memory>

#include "lib/conventions/tree.h"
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
      "import", "Writes the msgstr of each entry of a PO file into its table line, then checks "
                "the tables as packtool check does (Linux only).");
  command->add_option("FILE", options->file, "the PO file, as packtool export wrote it")
      ->required();
  command->add_option("DIR", options->dir,
                      "the pack's source folder; without it, found from the current one");
  return [options](Output& o) {
    const std::filesystem::path repository = catalogue::repository_of(options->dir);
    const po::Imported imported = po::import_catalogue(options->file, options->file, repository);
    for (const std::string& s : imported.skipped)
      o.out += s + '\n';

    const conventions::Checked checked = conventions::check_tree(repository);
    for (const catalogue::Finding& f : checked.findings)
      o.out += catalogue::finding_line(f) + '\n';
    const std::size_t n = checked.findings.size();
    o.out += std::to_string(imported.changed) + " texts changed in " +
             std::to_string(imported.tables.size()) + " tables, " +
             std::to_string(imported.skipped.size()) + " left alone, " +
             (n == 0 ? "no findings" : text::counted(n, "finding", "findings")) + '\n';
    return n == 0 ? 0 : 1;
  };
}

} // namespace packtool
