// The texts the host fixes, recorded once apart from the tables in
// host_texts.def: every catalogue text this pack did not write. The tables
// must hold them as the host ships them; the pack's own texts are free.
#pragma once

#include <span>
#include <string_view>

namespace catalogue {

// Where the host's texts are recorded, relative to the repository.
inline constexpr const char* kHostTextFile = "lib/catalogue/host_texts.def";

struct HostText {
  std::string_view key;
  std::u16string_view text;
  int line; // in kHostTextFile
};

// In the catalogue's source order.
std::span<const HostText> host_texts();

// The host's text of `key`; null when the text is the pack's own to write
// (or an identity entry's, which keeps a form instead).
const HostText* host_text(std::string_view key);

} // namespace catalogue
