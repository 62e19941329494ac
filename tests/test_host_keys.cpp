// The host's key list against the catalogue: each change a translator can
// make to a key, a line or a table is found at the line to edit, and only
// there.
#include <gtest/gtest.h>

#include <vector>

#include "lib/text/utf.h"
#include "tests/support/source_tree.h"

namespace {

const catalogue::HostKeys& host_keys() {
  static const catalogue::HostKeys keys = catalogue::read_host_keys(ZEVIK_SOURCE_DIR);
  return keys;
}

// "Zevik11_ET.def:LINE" for a key of the list.
std::string listed_at(std::string_view key) {
  for (const catalogue::HostKey& h : host_keys().keys)
    if (h.key == key)
      return std::string(catalogue::kHostKeyFile) + ":" + std::to_string(h.line);
  ADD_FAILURE() << key << " is not in the key list";
  return "";
}

std::string unknown(const std::string& at, const std::string& key, const std::string& guess) {
  return at + ": " + key +
         ": the host does not know this key (Zevik11_ET.def lists the host's keys)" +
         (guess.empty() ? "" : ": did you mean " + guess + "?") + "\n";
}

std::string missing(std::string_view key) {
  return listed_at(key) + ": " + std::string(key) +
         ": the host looks this key up, but no table of the catalogue declares it\n";
}

std::string line_of(const catalogue::Entry& e) {
  return "ENTRY(" + std::string(e.key) + ", u\"" + text::utf8(e.text) + "\")\n";
}

TEST(HostKeys, ListIsTheCatalogueInSourceOrderAndClean) {
  const catalogue::HostKeys& host = host_keys();
  ASSERT_TRUE(host.read);
  EXPECT_TRUE(host.problems.empty()) << host.problems.front().problem;
  const auto catalogue = catalogue::compiled();
  ASSERT_EQ(host.keys.size(), catalogue.size());
  for (std::size_t i = 0; i < catalogue.size(); ++i)
    EXPECT_EQ(host.keys[i].key, catalogue[i].key) << position_of(catalogue[i]);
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
       line_of(last) + "ENTRY(GetTrMnuQuarkPlanted, u\"Uus\")\n",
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

} // namespace
