// The bridge to libgettextpo: a PO file it holds, freed with all it holds,
// read and written with every error it reports caught, none ending the process.
#pragma once

#include <gettext-po.h>

#include <string>
#include <string_view>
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

// `bytes` (a PO file without its byte-order mark) as libgettextpo reads
// them, from memory, so that it reads exactly what the caller read; refused
// on any error it reports or unless it has the one domain the pack's PO
// file has. `shown` names it in messages. Throws catalogue::BadInput.
PoFile read_po(std::string_view bytes, const std::string& shown);

// Whether the header of `po` declares charset=UTF-8.
bool declares_utf8(const PoFile& po);

// `po` as libgettextpo writes it, into memory: what it writes there cannot
// be cut by a full disk unseen. Throws catalogue::BadInput naming `shown` on
// any error it reports.
std::string write_po(const PoFile& po, const std::string& shown);

} // namespace po
