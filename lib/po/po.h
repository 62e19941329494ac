// The catalogue as a PO file and back, through GNU gettext's own library, so
// that translators can work in the tools they already use.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace po {

// The whole catalogue of `repository`, in source order, as PO (a POT with
// empty translations when `template_only`), written to `file`: a temporary
// file beside it, then renamed. Throws catalogue::BadInput when the tables do
// not read cleanly or the file cannot be written.
void export_catalogue(const std::filesystem::path& repository, const std::filesystem::path& file,
                      bool template_only);

struct Imported {
  std::size_t changed = 0;          // entries whose text the PO changed
  std::vector<std::string> tables;  // tables rewritten, relative to the repository
  std::vector<std::string> skipped; // "PO:LINE: KEY: why", for entries left alone
};

// Writes the translation of each entry of the PO `file` into its table line
// of `repository`, each changed table atomically, and nothing else. Every
// entry is validated first: on wrong input it throws catalogue::BadInput
// naming "PO:LINE: KEY: what", and nothing is written. `shown` is how the
// PO file is named in messages.
Imported import_catalogue(const std::filesystem::path& file, const std::string& shown,
                          const std::filesystem::path& repository);

} // namespace po
