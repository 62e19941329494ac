// packtool export: the catalogue as one PO file, for the translators' own tools.
#include <memory>

#include "lib/catalogue/sources.h"
#include "lib/files/replacing.h"
#include "lib/po/po.h"
#include "tools/packtool/subcommand.h"

namespace packtool {

// Turns the catalogue sources of one tree into a single PO file or template. The command line is
// declared here, and the work is left to the returned function, which runs after parsing has
// filled the shared options. It finds the tree, builds all the bytes in memory and only then
// writes them, so an export that throws has not yet touched the named output.
Run add_export(Command& command) {
  struct Options {
    std::string dir, output;
    bool template_only = false, all = false;
  };
  auto options = std::make_shared<Options>();
  command.describe(
      "Writes what a translator may change as one PO file in source order, each text as msgid "
      "and as msgstr to be edited (Linux only).",
      "The header's PO-Revision-Date is the date the pack gives in GetTrDate (DD/MM/YYYY, at\n"
      "midnight UTC), or SOURCE_DATE_EPOCH when that is set, never the time of the export: two\n"
      "exports of the same tree are the same bytes. The texts that must stay empty are left out,\n"
      "and so, unless --all is given, are the texts the host fixes.");
  command.argument("DIR", options->dir,
                   "the pack's source folder; without it, found from the current one");
  command.option("-o,--output", options->output,
                 "where to write it: a file (replaced whole), a device or pipe (written "
                 "into), - or nothing for standard output");
  command.flag("--template", options->template_only,
               "a POT with empty translations, for a pack in another language or for msgmerge "
               "to carry translations over");
  command.flag("--all", options->all, "every text, the host's too, each marked as the host's");
  return [options](Output& o) {
    const std::filesystem::path repository = catalogue::repository_of(options->dir);
    std::string bytes = po::export_catalogue(repository, options->template_only, options->all);
    // Both spellings of standard output leave the bytes in o.out for the caller to print; with a
    // named file o.out stays empty.
    if (options->output.empty() || options->output == "-")
      o.out = std::move(bytes);
    else
      files::write_output(files::path_of(options->output), bytes, options->output);
    return 0;
  };
}

} // namespace packtool
