// The rule files read as the tables are: each line that says nothing the file
// means is a finding at its line, and a file of another shape is refused, so
// that no slip in a rule file switches a rule off unseen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/catalogue/host_texts.h"
#include "lib/catalogue/rule_file.h"
#include "lib/catalogue/sources.h"
#include "lib/text/utf.h"
#include "tests/support/files.h"
#include "tests/support/findings.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kFile = "rules.def";

struct Read {
  std::vector<catalogue::RuleCall> calls;
  std::string problems;
};

Read read_calls(const std::string& bytes, const char* macro, const char* shape) {
  const fs::path root = support::fresh_folder("rule_file");
  support::write_file(root / kFile, bytes);
  std::vector<catalogue::Finding> problems;
  Read r{catalogue::read_rule_calls(root, kFile, macro, shape, "USAGE", problems), ""};
  r.problems = support::finding_lines(problems);
  return r;
}

// The arguments, names as written and literals in quotes; built by append:
// GCC 12 warns falsely on "..." + std::string
std::string names(const catalogue::RuleCall& call) {
  std::string all;
  for (const catalogue::RuleArgument& a : call.arguments) {
    if (!all.empty())
      all.push_back(' ');
    if (a.name.empty())
      all.append(1, '"').append(text::utf8(a.text)).append(1, '"');
    else
      all.append(a.name);
  }
  return all;
}

TEST(RuleFiles, EachLineOfAnotherShapeIsAFindingAtItsLine) {
  const std::string usage = ": the line is neither USAGE nor a comment\n";
  const struct {
    const char* what;
    std::string bytes;
    const char* macro;
    const char* shape;
    std::vector<std::string> calls; // each call's arguments
    std::string problems;
  } kCases[] = {
      {"LF", "// a comment\nSAME_TEXT(A, B)\n", "SAME_TEXT", "kk+", {"A B"}, ""},
      {"CR LF, as the guide promises",
       "// a comment\r\nSAME_TEXT(A, B)\r\nSAME_TEXT(C, D, E)\r\n",
       "SAME_TEXT",
       "kk+",
       {"A B", "C D E"},
       ""},
      {"a literal ending a CR LF line",
       "HOST_TEXT(A, u\"x\")\r\n",
       "HOST_TEXT",
       "ku",
       {"A \"x\""},
       ""},
      {"every key of a long group",
       "SAME_TEXT(A, B, C, D, E)\n",
       "SAME_TEXT",
       "kk+",
       {"A B C D E"},
       ""},
      {"text after the call",
       "SAME_TEXT(A, B) C\n",
       "SAME_TEXT",
       "kk+",
       {},
       std::string(kFile) + ":1" + usage},
      {"a comma left out",
       "SAME_TEXT(A B)\nHOST",
       "SAME_TEXT",
       "kk+",
       {},
       std::string(kFile) + ":1" + usage + kFile + ":2" + usage},
      {"a comma left out between literals",
       "DEPART(A, u\"x\" \"why\")\n",
       "DEPART",
       "kus",
       {},
       std::string(kFile) + ":1" + usage},
      {"invalid UTF-8 in a literal",
       "HOST_TEXT(A, u\"\xFF\")\n",
       "HOST_TEXT",
       "ku",
       {},
       std::string(kFile) + ":1" + usage},
      {"a CR alone",
       "HOST_TEXT(A, u\"x\")\nHOST_TEXT(B, u\"y\")\rHOST_TEXT(C, u\"z\")\n",
       "HOST_TEXT",
       "ku",
       {},
       std::string(kFile) +
           ":2: a CR stands here without a LF after it: save the file with LF or CR LF line "
           "ends\n"},
      {"CR-only line ends",
       "// the host's texts\rHOST_TEXT(A, u\"x\")\r",
       "HOST_TEXT",
       "ku",
       {},
       std::string(kFile) +
           ":1: a CR stands here without a LF after it: save the file with LF or CR LF line "
           "ends\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const Read r = read_calls(c.bytes, c.macro, c.shape);
    std::vector<std::string> calls;
    for (const catalogue::RuleCall& call : r.calls)
      calls.push_back(names(call));
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(r.problems, c.problems);
  }
}

// A line's text comes without its line end: a word list saved with CR LF
// holds the same words.
TEST(RuleFiles, ALineComesWithoutItsLineEnd) {
  const fs::path root = support::fresh_folder("rule_lines");
  support::write_file(root / kFile, "# words\r\nkohe\r\nnüüd\n");
  std::vector<catalogue::Finding> problems;
  std::vector<std::string> texts;
  for (const catalogue::RuleText& t : catalogue::read_rule_lines(root, kFile, "#", problems))
    texts.push_back(t.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"kohe", "nüüd"}));
  EXPECT_EQ(support::finding_lines(problems), "");
}

// A file far larger than any rule file is refused unread, at the bound the
// tables have.
TEST(RuleFiles, AFileFarLargerThanAnyIsRefused) {
  const std::string line = "// " + std::string(96, 'x') + "\n";
  std::string bytes;
  while (bytes.size() <= catalogue::kMaxTableBytes)
    bytes += line;
  const Read r = read_calls(bytes, "SAME_TEXT", "kk+");
  EXPECT_EQ(r.problems,
            std::string(kFile) + ":1: the file is far larger than any rule file: is it one?\n");
  EXPECT_TRUE(r.calls.empty());
}

TEST(RuleFiles, AHostTextRecordedTwiceIsAFinding) {
  const fs::path root = support::fresh_folder("host_twice");
  fs::create_directories(root / "lib/catalogue");
  support::write_file(root / catalogue::kHostTextFile,
                      "HOST_TEXT(GetTrMnuFile, u\"Fail\")\nHOST_TEXT(GetTrMnuOpen, u\"Ava\")\n"
                      "HOST_TEXT(GetTrMnuFile, u\"Toimik\")\n");
  const catalogue::HostTexts host = catalogue::read_host_texts(root);
  EXPECT_EQ(support::finding_lines(host.problems),
            std::string(catalogue::kHostTextFile) +
                ":3: GetTrMnuFile: recorded twice, first at lib/catalogue/host_texts.def:1\n");
}

} // namespace
