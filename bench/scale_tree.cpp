// Makes the catalogue of a scratch copy of the tree FACTOR times larger, for
// bench/scale.sh: every entry copied FACTOR - 1 times under suffixed keys, in
// tables of their own that tables.def includes, with the copied keys added to
// Zevik11_ET.def and the rule files, so that the larger tree has no findings.
// Each copy's text is the original's after the copy's number, so that the
// copies share no text with it; the texts the host formats stay uncopied
// (the host's call contract is compiled into the tools), and so do the few
// too long for a number before them. Usage: scale_tree TREE FACTOR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "lib/catalogue/host_contract.h"
#include "lib/catalogue/host_keys.h"
#include "lib/catalogue/rule_file.h"
#include "lib/catalogue/sources.h"
#include "lib/conventions/conventions.h"
#include "lib/text/notation.h"
#include "lib/text/utf.h"

namespace {

namespace fs = std::filesystem;

std::string copy_key(const std::string& key, int copy, std::size_t index) {
  // within the 29 characters of a key, and unique in any capitals
  return key.substr(0, 18) + "X" + std::to_string(copy) + "N" + std::to_string(index);
}

void append(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::app | std::ios::binary) << text;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: scale_tree TREE FACTOR\n");
    return 2;
  }
  const fs::path tree = argv[1];
  const int factor = std::stoi(argv[2]);
  const catalogue::Sources sources = catalogue::read_sources(tree);
  if (!sources.problems.empty()) {
    std::fprintf(stderr, "%s\n", catalogue::finding_line(sources.problems.front()).c_str());
    return 1;
  }
  const conventions::Rules rules(tree);
  std::vector<catalogue::Finding> problems;
  const auto allowances = catalogue::read_rule_calls(tree, conventions::kExceptionFile, "ALLOW",
                                                     "kk", "ALLOW(Rule, Key)", problems);

  // the copies, and what each rule file gains for them
  std::map<std::string, std::vector<std::string>> copies; // key -> its copies
  std::map<std::pair<std::string, int>, std::string> copy_of;
  std::string keys, host_texts, exceptions, shared;
  std::size_t made = 0;
  for (int copy = 1; copy < factor; ++copy) {
    const std::u16string number = *text::utf16(std::to_string(copy) + " ");
    const auto numbered = [&](const std::u16string& t) { return t.empty() ? t : number + t; };
    std::string table;
    for (std::size_t i = 0; i < sources.entries.size(); ++i) {
      const catalogue::SourceEntry& e = sources.entries[i];
      if (catalogue::host_call(e.key) || e.text.size() + number.size() > catalogue::kMaxLength)
        continue;
      const std::string key = copy_key(e.key, copy, i);
      copies[e.key].push_back(key);
      copy_of[{e.key, copy}] = key;
      ++made;
      std::string sense;
      for (char c : e.sense)
        sense += c == '"' || c == '\\' ? std::string{'\\', c} : std::string{c};
      // the copies complete no sub-menu: a caption's copy may be left out
      table += (e.host ? "HOST(" : "ENTRY(") + key + ", u\"" +
               text::notation(numbered(e.text), true) + "\", " +
               std::string(catalogue::kind_identifier(e.kind)) + ", \"" + sense + "\")\n";
      keys += "    " + key + "\n";
      if (const catalogue::HostText* h = rules.host.find(e.key))
        host_texts +=
            "HOST_TEXT(" + key + ", u\"" + text::notation(numbered(h->text), true) + "\")\n";
    }
    const std::string name = "catalogue/scaled_" + std::to_string(copy) + ".def";
    std::ofstream(tree / name, std::ios::binary) << table;
    append(tree / "catalogue/tables.def", "#include \"" + name + "\"\n");
    // the copies of a group share their numbered text
    for (const conventions::SharedGroup& group : rules.groups) {
      std::string line;
      for (const std::string& key : group.keys)
        if (const auto it = copy_of.find({key, copy}); it != copy_of.end())
          line += (line.empty() ? "" : ", ") + it->second;
      if (line.find(',') != line.npos)
        shared += "SAME_TEXT(" + line + ")\n";
    }
  }
  for (const catalogue::RuleCall& a : allowances)
    for (const std::string& key : copies[a.arguments[1].name])
      exceptions += "ALLOW(" + a.arguments[0].name + ", " + key + ")\n";
  append(tree / catalogue::kHostKeyFile, keys);
  append(tree / catalogue::kHostTextFile, host_texts);
  append(tree / conventions::kExceptionFile, exceptions);
  append(tree / conventions::kSharedTextFile, shared);
  std::printf("%zu entries\n", sources.entries.size() + made);
  return 0;
}
