// packtool import: a PO file's translations back into the catalogue tables,
// then the conventions check over the result.
#include <memory>

#include "tools/conventions/catalogue_sources.h"
#include "tools/conventions/conventions.h"
#include "tools/packtool/subcommand.h"
#include "tools/po/po.h"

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
    const std::filesystem::path repository = po::repository_of(options->dir);
    const po::Imported imported = po::import_catalogue(options->file, options->file, repository);
    for (const std::string& s : imported.skipped)
      o.out += s + '\n';

    const conventions::Sources sources = conventions::read_sources(repository);
    std::vector<conventions::Finding> findings = sources.problems;
    for (conventions::Finding& f : conventions::check(sources.views()))
      findings.push_back(std::move(f));
    for (const conventions::Finding& f : findings)
      o.out += f.file + ':' + std::to_string(f.line) + ": " + (f.key.empty() ? "" : f.key + ": ") +
               f.problem + '\n';
    o.out += std::to_string(imported.changed) + " texts changed in " +
             std::to_string(imported.tables.size()) + " tables, " +
             std::to_string(imported.skipped.size()) + " left alone, " +
             (findings.empty() ? "no findings" : std::to_string(findings.size()) + " findings") +
             '\n';
    return findings.empty() ? 0 : 1;
  };
}

} // namespace packtool
