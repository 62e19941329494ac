// The pack as the host shows it, for a reviewer: one self-contained HTML page
// with each text in its place among the others, its key and context beside
// it, the findings of check marked at it and, against an older pack, its old
// text.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "lib/catalogue/entry.h"
#include "lib/catalogue/finding.h"

namespace review {

// One text of the page, in the catalogue's order.
struct Row {
  std::string key;
  std::u16string text;
  bool host = false; // a text the host fixes
  catalogue::Kind kind = catalogue::Kind::Item;
  std::string sense;   // what the text says, in English
  std::string place;   // where in the host it appears
  std::string caption; // the key of the sub-menu caption it completes, if any
  std::string file;    // the table line that declares it
  int line = 0;
  std::vector<catalogue::Finding> findings;
  bool missing = false; // a key the pack lacks: its text is empty
  // with an older pack: its text there when it differs, nothing when the same
  bool changed = false;
  std::optional<std::u16string> old;
};

struct Page {
  std::string title;   // what was read, e.g. "the tree" or a pack's file name
  std::string against; // the older pack's name, empty without one
  std::vector<Row> rows;
};

// The page, the same bytes for the same rows. Every outside text in it is
// escaped and isolated: it shows, it never acts.
std::string html(const Page& page);

// The rows of the tree at `repository`: its tables as they are now, with
// check's findings.
std::vector<Row> tree_rows(const std::filesystem::path& repository);

// The rows of a built pack at `path` (UTF-8), read through the contained
// child; its texts held to the rules of `repository` when it is not empty.
std::vector<Row> pack_rows(const std::string& path, std::chrono::seconds time_limit,
                           const std::filesystem::path& repository);

// Marks each row whose text differs from the older pack at `path`.
void mark_against(std::vector<Row>& rows, const std::string& path, std::chrono::seconds time_limit);

} // namespace review
