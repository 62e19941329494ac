// packtool dump: every text a built pack yields, in the catalogue's order.
#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>
#include <unordered_set>

#include "lib/catalogue/entry.h"
#include "lib/packs/child.h"
#include "lib/packs/library.h"
#include "lib/text/notation.h"
#include "lib/text/utf.h"
#include "tools/packtool/subcommand.h"

namespace packtool {
namespace {

// Reads the text of each catalogue key from one built pack and lists them as TSV or JSON. dump
// walks the catalogue, sends the texts it finds to the chosen format and the missing keys to the
// error text, then goes through the pack's exports for names the catalogue lacks. Only missing
// keys make the exit status 1. add_dump binds the options that the returned function reads after
// parsing.
struct Arguments {
  std::string library;
  std::string format = "tsv";
  int time_limit = packs::kTimeLimitSeconds;
};

int dump(const Arguments& a, Output& output) {
  const packs::Library pack(a.library, std::chrono::seconds(a.time_limit));
  const bool json = a.format == "json";
  // Starts as an array so that a pack with none of the keys still gives [] in JSON.
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  std::string tsv = "key\tlength\ttext\n";
  std::size_t missing = 0;
  for (const catalogue::Entry& e : catalogue::compiled()) {
    const std::string key(e.key);
    const auto text = pack.text(key);
    if (!text) {
      output.err += a.library + ": missing key " + key + '\n';
      ++missing;
    } else if (json) {
      // size() counts UTF-16 units, so a character beyond U+FFFF counts as 2 and the length may
      // differ from that of the UTF-8 text beside it.
      rows.push_back({{"key", key}, {"length", text->size()}, {"text", text::utf8(*text)}});
    } else {
      tsv += key + '\t' + std::to_string(text->size()) + '\t' + text::notation(*text, false) + '\n';
    }
  }
  // another export is named, never called: it may be anything
  std::unordered_set<std::string_view> known;
  for (const catalogue::Entry& e : catalogue::compiled())
    known.insert(e.key);
  // Needs the full set of known keys. An unknown export is reported but does not touch missing, so
  // it leaves the exit status alone.
  for (const std::string& name : pack.exports())
    if (!known.contains(name))
      output.err += a.library + ": " + name + " is no key of the host's, not called\n";
  output.out = json ? rows.dump(2) + '\n' : tsv;
  if (missing)
    output.err +=
        a.library + ": lacks " + text::counted(missing, "key", "keys") + " of the catalogue\n";
  return missing ? 1 : 0;
}

} // namespace

Run add_dump(Command& command) {
  command.describe(
      "Lists every text of a built pack in the catalogue's order.",
      "For each key of the catalogue: the key, the text's length in UTF-16 code units and\n"
      "the text. TSV by default, with a header row and texts in the tables' notation (\\r a\n"
      "line break, \\\\ a backslash); or a JSON array of objects with key, length and text.\n"
      "Keys the pack lacks are listed on standard error, and the exit status is 1. Only the\n"
      "host's keys are called; any other export is named on standard error. Each entry is\n"
      "read at every count from 0 to its length + 1, and held to the whole contract.");
  auto a = std::make_shared<Arguments>();
  command.argument("LIBRARY", a->library, "the built pack: Zevik11_ET.so, or .dll on Windows",
                   Need::required);
  command.option("--format", a->format, "tsv or json", {"tsv", "json"});
  add_time_limit(command, a->time_limit);
  return [a](Output& output) { return dump(*a, output); };
}

} // namespace packtool
