// The texts the host fixes, recorded once apart from the tables in
// host_texts.def: every catalogue text this pack did not write, the identity
// entries the host reads among them. The tables must hold them as the host
// ships them; the pack's own texts are free.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/catalogue/finding.h"

namespace catalogue {

// Where the host's texts are recorded, relative to the repository.
inline constexpr const char* kHostTextFile = "lib/catalogue/host_texts.def";

struct HostText {
  std::string key;
  std::u16string text;
  int line; // in kHostTextFile
};

struct HostTexts {
  std::vector<HostText> texts;   // in the file's order
  std::vector<Finding> problems; // lines that record no text, keys recorded twice

  // The host's text of `key`; null when the text is the pack's own to write
  // (or a release fact's, which keeps a form instead).
  const HostText* find(std::string_view key) const;

  std::vector<std::size_t> by_key; // indices of `texts`, sorted by key
};

// Reads kHostTextFile of `repository`: HOST_TEXT(Key, u"text") a line.
HostTexts read_host_texts(const std::filesystem::path& repository);

// The record of `texts`, in the file's order, indexed; a key recorded twice
// is among its problems.
HostTexts host_texts_of(std::vector<HostText> texts);

// The host's texts as the release records them, compiled into the tools from
// kHostTextFile: facts of the host, as its call contract is, which a tree's
// copy of the file is held to.
struct RecordedText {
  std::string_view key;
  std::u16string_view text;
  int line; // in kHostTextFile of the release
};
std::span<const RecordedText> recorded_host_texts();

// What `tree`'s copy lacks or changes of the record, one finding a key; one
// alone when it records none of them. The translator's way to ship another
// text is a departure, never an edit of the host's record.
std::vector<Finding> departures_from_record(const HostTexts& tree);

} // namespace catalogue
