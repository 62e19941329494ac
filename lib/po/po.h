// The catalogue as a PO file and back, through GNU gettext's own library, so
// that translators can work in the tools they already use.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "lib/catalogue/finding.h"

namespace po {

struct Tree;

// The catalogue of `repository`, in source order, as PO (a POT with empty
// translations when `template_only`), in memory: what a translator may
// change, or with `all` every text, the host's marked. Throws
// catalogue::BadInput when the tables do not read cleanly or libgettextpo
// cannot write it whole.
std::string export_catalogue(const std::filesystem::path& repository, bool template_only,
                             bool all = false);

struct Imported {
  std::size_t changed = 0;         // entries whose text the PO changes
  std::vector<std::string> tables; // tables rewritten (or to be), relative to the repository
  std::string shown;               // the PO file, as its findings name it
  std::vector<catalogue::Finding> skipped; // at the PO's line: "left alone: why"
  std::size_t fuzzy = 0;                   // of those skipped, the ones marked fuzzy
  // at the PO's line, then the table's; none, or nothing is written
  std::vector<catalogue::Finding> findings;
  // at the PO's line: what the file says that the import does not take, and why
  std::vector<catalogue::Finding> notes;
  // each text the PO changes, at its msgstr line: ""OLD" → "NEW"", by PO line
  std::vector<catalogue::Finding> changes;
  // the temporary tables that killed imports left, removed (or to be), as
  // the repository names them
  std::vector<std::string> removed;
};

// What an import of the PO file `bytes` would make of `tree`, in memory: the
// findings, else each changed table's new bytes. Throws catalogue::BadInput
// (naming `shown`, the PO file, and its line) for a file that is no PO file
// of the catalogue.
struct Plan {
  Imported result;
  std::map<std::string, std::string> rewritten; // table -> its new bytes
};
Plan plan_import(const Tree& tree, std::string_view bytes, const std::string& shown);

// What an import of the PO `file` would make of `tree`, as a dry run does,
// without a lock: for the Windows tool, which writes no tree.
Imported check_po(const std::filesystem::path& file, const std::string& shown, const Tree& tree);

// Imports the PO `file` into `repository` holding the tree's lock from the
// first read to the last rename: every changed table written in full, then
// each renamed into place, and only when the tree they make has no finding.
// A `dry_run` plans the same import and writes nothing, but fails as the
// import would where a table cannot be written. A rename that fails after
// others succeeded puts those back; where one cannot be put back, the
// error names each table that holds the new texts.
Imported import_catalogue(const std::filesystem::path& file, const std::string& shown,
                          const std::filesystem::path& repository, bool dry_run = false);

} // namespace po
