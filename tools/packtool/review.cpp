// packtool review: the pack as the host shows it, one HTML page to read in
// any browser, from the tree or from a built pack.
#include <memory>

#include "lib/catalogue/sources.h"
#include "lib/files/files.h"
#include "lib/files/saving.h"
#include "lib/packs/child.h"
#include "lib/review/review.h"
#include "lib/text/notation.h"
#include "lib/text/utf.h"
#include "tools/packtool/subcommand.h"

namespace packtool {
namespace {

// Builds one HTML page of the pack's texts, from the source tree or from a built pack, and sends
// it to a file or standard output. review_page gathers the rows, makes the title from them, marks
// what differs from an older pack if one is given, and renders the page last. add_review binds the
// options that the returned function reads after parsing.
struct Arguments {
  std::string pack, output, against;
  int time_limit = packs::kTimeLimitSeconds;
};

// A pack's name on the page: the file name alone, so the page does not
// change with the folder it was read from.
std::string name_of(const std::string& path) {
  return text::readable(files::utf8_of(files::path_of(path).filename()), 80);
}

int review_page(const Arguments& a, Output& output) {
  const std::chrono::seconds limit(a.time_limit);
  review::Page page;
  std::string read;
  if (a.pack.empty()) {
    page.rows = review::tree_rows(catalogue::repository_of(""));
    read = "the tree";
  } else {
    // The texts come from the pack itself; the tree around the current folder only supplies the
    // rules to hold them to.
    page.rows = review::pack_rows(a.pack, limit, catalogue::find_repository("."));
    read = name_of(a.pack);
  }
  page.title = "Zevik11_ET";
  // The version is taken from the rows already read, so it is that of the pack or tree shown.
  // Without such a row the title has no version.
  for (const review::Row& row : page.rows)
    if (row.key == "GetTrVersion") {
      page.title += ' ';
      page.title += text::utf8(row.text);
    }
  page.title += " as the host shows it: ";
  page.title += read;
  if (!a.against.empty()) {
    // Works on the rows in place, so it must run after they are gathered and before the page is
    // rendered.
    review::mark_against(page.rows, a.against, limit);
    page.against = name_of(a.against);
  }
  // The whole page is in memory before the output is opened, so a failure up to here leaves an
  // existing file as it was.
  const std::string bytes = review::html(page);
  if (a.output.empty() || a.output == "-")
    output.out = bytes;
  else
    files::save(files::path_of(a.output), bytes, a.output);
  return 0;
}

} // namespace

Run add_review(Command& command) {
  command.describe(
      "Writes one HTML page that shows every text as the host lays it out, for a review in any "
      "browser.",
      "Without PACK, the tables of the tree the current folder lies in, with the findings of\n"
      "check; with PACK, a built pack's texts, held to the rules of the tree the tool runs in\n"
      "if it runs in one. The menus are menus, each sub-menu under its caption; messages and\n"
      "format strings are shown with \\r a line break and their arguments filled with samples.\n"
      "Beside each text: its key, its kind, whether the host fixes it, its English sense and\n"
      "its table line. --against OLD marks each text that differs from the older pack, with\n"
      "the old text beside it. The page needs no network and no script, and is the same bytes\n"
      "for the same input.");
  auto a = std::make_shared<Arguments>();
  command.argument("PACK", a->pack, "a built pack: Zevik11_ET.so, or .dll on Windows");
  command.option("-o,--output", a->output, "the page to write; - or nothing for standard output");
  command.option("--against", a->against, "an older built pack to mark the changes against");
  add_time_limit(command, a->time_limit);
  return [a](Output& output) { return review_page(*a, output); };
}

} // namespace packtool
