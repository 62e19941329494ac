// The bridge to libgettextpo: a PO file it holds, freed with all it holds,
// read and written with every error it reports caught, none ending the process.
#pragma once

#include <gettext-po.h>

#include <filesystem>
#include <string>
#include <utility>

namespace po {

class PoFile {
public:
  explicit PoFile(po_file_t file) : file_(file) {}
  PoFile(PoFile&& other) noexcept : file_(std::exchange(other.file_, nullptr)) {}
  PoFile(const PoFile&) = delete;
  PoFile& operator=(const PoFile&) = delete;
  ~PoFile();
  po_file_t get() const { return file_; }

private:
  po_file_t file_;
};

// The PO file as libgettextpo reads it, refused on any error it reports or
// unless it is UTF-8 with the one domain the pack's PO file has; `shown`
// names it in messages. Throws catalogue::BadInput.
PoFile read_po(const std::filesystem::path& file, const std::string& shown);

// Writes `po` to the file `name`; throws catalogue::BadInput naming `shown`
// on any error libgettextpo reports.
void write_po(const PoFile& po, const std::string& name, const std::string& shown);

} // namespace po
