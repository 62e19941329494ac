// packtool import: a PO file's translations back into the catalogue tables,
// then the conventions check over the result.
#include <memory>

#include "tools/packtool/sources.h"
#include "tools/packtool/subcommand.h"
#include "tools/packtool/text_notation.h"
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
  command->footer(
      "An entry marked fuzzy or with an empty msgstr is left alone and listed with its line.\n"
      "Nothing at all is written when the file is not PO or not UTF-8, when an entry has no\n"
      "msgctxt, has it twice or names no key of the host's (Zevik11_ET.def), when its msgid is\n"
      "no longer the table's text (the table changed since the export: export again), or when\n"
      "a translation holds what no text can (a NUL, a character beyond U+FFFF); the refusal\n"
      "names the file, line and key, with exit status 2. The last line counts the texts\n"
      "changed, the tables written, the entries left alone and the findings of the check;\n"
      "exit status 1 when there is a finding.");
  command->add_option("FILE", options->file, "the PO file, as packtool export wrote it")
      ->required();
  command->add_option("DIR", options->dir,
                      "the pack's source folder; without it, found from the current one");
  return [options](Output& o) {
    const std::filesystem::path repository = repository_of(options->dir);
    const po::Imported imported = po::import_catalogue(options->file, options->file, repository);
    for (const std::string& s : imported.skipped)
      o.out += s + '\n';

    const Checked checked = check_sources(repository);
    for (const conventions::Finding& f : checked.findings)
      o.out += finding_line(f);
    const std::size_t n = checked.findings.size();
    o.out += counted(imported.changed, "text", "texts") + " changed in " +
             counted(imported.tables.size(), "table", "tables") + ", " +
             std::to_string(imported.skipped.size()) + " left alone, " +
             (n == 0 ? "no findings" : counted(n, "finding", "findings")) + '\n';
    return n == 0 ? 0 : 1;
  };
}

} // namespace packtool
