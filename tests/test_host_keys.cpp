// lib/catalogue's host keys against the catalogue: each change a translator
// can make to a key, a line or a table is found at the line to edit, and only
// there; the guess of the key a slip meant is bounded for a key and a check.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "lib/catalogue/host_keys.h"
#include "lib/text/utf.h"
#include "tests/support/source_tree.h"

namespace {

// Plants one change at a time in a copy of the source tree and compares the whole problems() text
// with an expected string. That string is mostly built from the compiled catalogue and the real
// key list, so positions and counts follow the tables as they are edited. host_keys() reads the
// list once and shares it; the helpers below turn its lines and the catalogue's entries into
// findings and source lines. The last two tests plant nothing: they read the list themselves and
// pass made-up entries to catalogue::check_keys.
const catalogue::HostKeys& host_keys() {
  static const catalogue::HostKeys keys = catalogue::read_host_keys(ZEVIK_SOURCE_DIR);
  return keys;
}

// "Zevik11_ET.def:LINE" for a key of the list.
std::string listed_at(std::string_view key) {
  for (const catalogue::HostKey& h : host_keys().keys)
    if (h.key == key)
      return std::string(catalogue::kHostKeyFile) + ":" + std::to_string(h.line);
  // A non-fatal failure, since an ASSERT cannot be used in a function that returns a value; the
  // caller goes on with an empty position.
  ADD_FAILURE() << key << " is not in the key list";
  return "";
}

// `at` is the entry's place in its table, while missing() points into the key list. An empty guess
// drops the "did you mean" part. Both helpers end in a newline, so findings can be joined with +
// in the order expected.
std::string unknown(const std::string& at, const std::string& key, const std::string& guess) {
  return at + ": " + key +
         ": the host does not know this key (Zevik11_ET.def lists the host's keys)" +
         (guess.empty() ? "" : ": did you mean " + guess + "?") + "\n";
}

std::string missing(std::string_view key) {
  return listed_at(key) + ": " + std::string(key) +
         ": the host looks this key up, but no table of the catalogue declares it\n";
}

std::string line_of(const catalogue::Entry& e) { return line_in_table(e); }

TEST(HostKeys, ListIsTheCatalogueInSourceOrderAndClean) {
  const catalogue::HostKeys& host = host_keys();
  ASSERT_TRUE(host.read);
  EXPECT_TRUE(host.problems.empty()) << host.problems.front().problem;
  const auto catalogue = catalogue::compiled();
  // Fatal, because the loop indexes both lists with the same i.
  ASSERT_EQ(host.keys.size(), catalogue.size());
  for (std::size_t i = 0; i < catalogue.size(); ++i)
    EXPECT_EQ(host.keys[i].key, catalogue[i].key) << position_of(catalogue[i]);
  // An unchanged copy gives no finding, so whatever the later cases see comes from their planted
  // change.
  EXPECT_EQ(SourceTree("host_keys_clean").problems(), "");
}

struct Plant {
  const char* what;
  std::string file, from, to; // the one change
  std::string expected;       // every finding, in order
};

TEST(HostKeys, EachPlantedChangeIsFoundAtTheLineToEdit) {
  const catalogue::Entry& recent = entry_of("GetTrMnuRecentFiles");
  const catalogue::Entry& edges = entry_of("GetTrMnuMonoEdges");
  const catalogue::Entry& width = entry_of("GetTrLblWidth");
  const catalogue::Entry& file = entry_of("GetTrMnuFile");
  const catalogue::Entry& last = catalogue::compiled().back();
  const std::string after_last = std::string(last.file) + ":" + std::to_string(last.line + 1);
  std::size_t filters = 0;
  for (const catalogue::Entry& e : catalogue::compiled())
    filters += e.file == std::string_view("catalogue/menu_filter.def");

  const Plant plants[] = {
      {"misspelt key", std::string(recent.file), "ENTRY(GetTrMnuRecentFiles,",
       "ENTRY(GetTrMnuRecentFile,",
       unknown(position_of(recent), "GetTrMnuRecentFile", "GetTrMnuRecentFiles") +
           missing("GetTrMnuRecentFiles")},
      {"recapitalised key", std::string(edges.file), "ENTRY(GetTrMnuMonoEdges,",
       "ENTRY(GetTrMnuMonoedges,",
       unknown(position_of(edges), "GetTrMnuMonoedges", "GetTrMnuMonoEdges") +
           missing("GetTrMnuMonoEdges")},
      {"deleted line", std::string(width.file), line_of(width), "", missing("GetTrLblWidth")},
      {"added key", std::string(last.file), line_of(last),
       line_of(last) + "ENTRY(GetTrMnuQuarkPlanted, u\"Uus\", Item, \"New\")\n",
       unknown(after_last, "GetTrMnuQuarkPlanted", "")},
      {"key twice", std::string(last.file), line_of(last), line_of(last) + line_of(file),
       after_last + ": GetTrMnuFile: key is declared twice, first at " + position_of(file) + "\n"},
      {"table missing from tables.def", "catalogue/tables.def",
       "#include \"catalogue/menu_filter.def\"\n", "",
       "catalogue/menu_filter.def:1: catalogue/tables.def does not include this table, so the pack "
       "lacks its " +
           std::to_string(filters) +
           " entries: add #include \"catalogue/menu_filter.def\" there\n"},
  };
  for (const Plant& p : plants) {
    const SourceTree tree("host_keys_plant");
    tree.replace(p.file, p.from, p.to);
    EXPECT_EQ(tree.problems(), p.expected) << p.what;
  }
}

TEST(HostKeys, AKeyListThatIsNoListIsNamedByLine) {
  const std::string code = listed_at("GetTrCode");
  int code_line = 0;
  for (const catalogue::HostKey& h : host_keys().keys)
    code_line = h.key == "GetTrCode" ? h.line : code_line;
  const std::string next = "Zevik11_ET.def:" + std::to_string(code_line + 1);
  // The searched text takes in the indent and the newline, so a longer key starting with GetTrCode
  // does not match. The line with @3 does not count as a key, so the table's GetTrCode becomes
  // unknown too, and no guess is expected.
  const struct {
    const char* what;
    std::string from, to, expected;
  } cases[] = {
      {"a key listed twice", "    GetTrCode\n", "    GetTrCode\n    GetTrCode\n",
       next + ": GetTrCode: listed twice, first at " + code + "\n"},
      {"a line that is no key", "    GetTrCode\n", "    GetTrCode @3\n",
       code +
           ": the key list holds LIBRARY Zevik11_ET.dll, EXPORTS and then one key a "
           "line, nothing else\n" +
           unknown(position_of(entry_of("GetTrCode")), "GetTrCode", "")},
      {"another library", "LIBRARY Zevik11_ET.dll", "LIBRARY Zevik11_EN.dll",
       "Zevik11_ET.def:4: the library is named Zevik11_ET.dll: LIBRARY Zevik11_ET.dll\n"},
  };
  for (const auto& c : cases) {
    const SourceTree tree("host_keys_list");
    tree.replace(catalogue::kHostKeyFile, c.from, c.to);
    EXPECT_EQ(tree.problems(), c.expected) << c.what;
  }
  const SourceTree tree("host_keys_none");
  std::filesystem::remove(tree.root() / catalogue::kHostKeyFile);
  EXPECT_EQ(tree.problems(), "Zevik11_ET.def:1: cannot read the host's key list; the build takes "
                             "the exports from it\n");
}

// The tree's key list is held to the host's record compiled into the tools:
// a key taken out of both the list and the tables is still a finding, so the
// tree cannot switch the guard off.
TEST(HostKeys, ATreesKeyListIsHeldToTheHostsRecord) {
  const SourceTree tree("host_keys_record");
  const std::string code = listed_at("GetTrCode");
  tree.replace(catalogue::kHostKeyFile, "    GetTrCode\n", "");
  const std::string lines = tree.read("entry/identity.def");
  const std::size_t at = lines.find("(GetTrCode,");
  tree.write("entry/identity.def",
             lines.substr(0, lines.rfind('\n', at) + 1) + lines.substr(lines.find('\n', at) + 1));
  EXPECT_EQ(tree.problems(), code + ": GetTrCode: the host looks up GetTrCode, but the key list no "
                                    "longer holds it: put the line back\n");
}

TEST(HostKeys, DidYouMeanIsQuickForAnyKeyAndAFindingCutsALongKey) {
  const catalogue::HostKeys host = catalogue::read_host_keys(ZEVIK_SOURCE_DIR);
  const std::string slip = "GetTrMnuRecentFile", longer(1 << 20, 'X');
  // The long keys hold 1,048,576 X's, once after a familiar beginning and once before a whole key.
  // The first is 1,048,584 characters with its prefix, the number the shortened finding must give.
  for (const std::string& key : {slip, "GetTrMnu" + longer, longer + "GetTrMnuFile"}) {
    const catalogue::Entry entry{key, u"", "catalogue/x.def", 3};
    const auto start = std::chrono::steady_clock::now();
    const std::vector<catalogue::Finding> found = catalogue::check_keys({&entry, 1}, host);
    const auto took = std::chrono::steady_clock::now() - start;
    // the quadratic search took 29 s for such a key, one pass takes well under
    // a tenth of a second: the bound leaves room for a sanitizer on a busy machine
    EXPECT_LT(took, std::chrono::seconds(10)) << key.size() << " characters";
    ASSERT_FALSE(found.empty());
    const std::string line = catalogue::finding_line(found.front());
    if (key == slip) {
      EXPECT_NE(line.find("did you mean GetTrMnuRecentFiles?"), line.npos) << line;
    } else {
      EXPECT_EQ(line.find("did you mean"), line.npos) << line.substr(0, 200);
      EXPECT_LT(line.size(), 250u) << line.substr(0, 200);
      EXPECT_NE(line.find("... (a key of " + std::to_string(key.size()) + " characters): "),
                line.npos)
          << line.substr(0, 200);
    }
  }
}

// The guesses are bounded for the whole check, not only for each key: of
// 100,000 slips, each one letter from a host key, only the first kSearches
// get a guess by distance (a guess for each took 66 s). Counted, not timed,
// so a slow or busy machine gives the same answer.
TEST(HostKeys, DidYouMeanIsBoundedForAWholeCheck) {
  const catalogue::HostKeys host = catalogue::read_host_keys(ZEVIK_SOURCE_DIR);
  // Slips that fold to a host key are left out below, so none can be matched by folding alone.
  std::set<std::string> host_folded, slips;
  for (const catalogue::HostKey& h : host.keys)
    host_folded.insert(catalogue::folded(h.key));
  // Puts each digit in turn at position `at` of each key, so GetTrCode gives Get0rCode first. The
  // count is checked only between positions, so the set may pass 100,000; the list must be long
  // enough to reach it.
  for (std::size_t at = 3; slips.size() < 100000; ++at)
    for (const catalogue::HostKey& h : host.keys)
      for (char digit = '0'; digit <= '9' && at < h.key.size(); ++digit)
        if (std::string slip = h.key.substr(0, at) + digit + h.key.substr(at + 1);
            !host_folded.count(catalogue::folded(slip)))
          slips.insert(std::move(slip));
  std::vector<catalogue::Entry> entries;
  for (const std::string& k : slips)
    entries.push_back({k, u"", "catalogue/x.def", 3});
  std::size_t unknown = 0, guessed = 0;
  // Only findings with this opening are counted, so other kinds do not disturb the totals. The
  // comma keeps both counts under the if.
  for (const catalogue::Finding& f : catalogue::check_keys(entries, host))
    if (f.problem.starts_with("the host does not know this key"))
      ++unknown, guessed += f.problem.find("did you mean") != std::string::npos;
  // Running out of guesses must not hide a finding: each slip is still reported as unknown.
  EXPECT_EQ(unknown, slips.size());
  EXPECT_EQ(guessed, catalogue::KeyGuesser::kSearches);
}

} // namespace
