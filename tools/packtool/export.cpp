// packtool export: the catalogue as one PO file, for the translators' own tools.
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "lib/conventions/tree.h"
#include "lib/po/po.h"
#include "tools/packtool/subcommand.h"

namespace packtool {

Run add_export(CLI::App& app) {
  struct Options {
    std::string dir, output;
    bool template_only = false;
  };
  auto options = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand(
      "export", "Writes the whole catalogue as one PO file in source order, each text as msgid "
                "and as msgstr to be edited (Linux only).");
  command->footer(
      "The header's PO-Revision-Date is the date the pack gives in GetTrDate (DD/MM/YYYY, at\n"
      "midnight UTC), or SOURCE_DATE_EPOCH when that is set, never the time of the export: two\n"
      "exports of the same tree are the same bytes.");
  command->add_option("DIR", options->dir,
                      "the pack's source folder; without it, found from the current one");
  command->add_option("-o,--output", options->output,
                      "the PO file to write; standard output "
                      "without it");
  command->add_flag("--template", options->template_only,
                    "a POT with empty translations, for a pack in another language");
  return [options](Output& o) {
    const std::filesystem::path repository = catalogue::repository_of(options->dir);
    if (!options->output.empty()) {
      po::export_catalogue(repository, options->output, options->template_only);
      return 0;
    }
    // libgettextpo writes to a file: a temporary one, read back whole
    std::string temp = (std::filesystem::temp_directory_path() / "packtool-export.XXXXXX").string();
    const int fd = mkstemp(temp.data());
    if (fd < 0)
      throw BadInput("cannot create a temporary file");
    ::close(fd);
    struct Removed {
      std::string path;
      ~Removed() { ::unlink(path.c_str()); }
    } removed{temp};
    po::export_catalogue(repository, temp, options->template_only);
    std::ifstream in(temp, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    o.out = all.str();
    return 0;
  };
}

} // namespace packtool
