// The rule files read as the tables are read.
#include "lib/catalogue/rule_file.h"

#include <algorithm>
#include <optional>

#include "lib/catalogue/cursor.h"
#include "lib/catalogue/host_keys.h"
#include "lib/catalogue/sources.h"
#include "lib/files/files.h"
#include "lib/text/notation.h"
#include "lib/text/utf.h"

namespace catalogue {
namespace {

// Reads one argument at the cursor and moves past it. A false result may leave the cursor midway
// and `out` half filled, so call_of gives up the whole line.
bool argument(Cursor& at, char kind, RuleArgument& out) {
  if (kind == 'k')
    return !(out.name = at.identifier()).empty();
  // The opening quote is taken here, so literal starts at the text itself. An empty answer from it
  // means no complaint, and the cursor's not_utf8 mark is looked at only after the text has been
  // read.
  return at.take(kind == 'u' ? "u\"" : "\"") && at.literal(out.text).empty() && !at.not_utf8;
}

std::optional<RuleCall> call_of(const RuleText& line, std::string_view macro,
                                std::string_view shape) {
  Cursor at(line.text);
  if (!at.take(macro) || !at.take("("))
    return std::nullopt;
  RuleCall call{line.line, {}};
  const bool more = shape.ends_with('+');
  // The "+" must go before the loop, which takes every character left in the shape for an
  // argument.
  if (more)
    shape.remove_suffix(1);
  // With the shape "ku", HOST_TEXT(Key, u"a") is read as a name, a comma and a text; the comma is
  // asked for before every argument but the first.
  for (std::size_t i = 0; i < shape.size(); ++i) {
    if (i > 0 && !at.take(","))
      return std::nullopt;
    if (!argument(at, shape[i], call.arguments.emplace_back()))
      return std::nullopt;
  }
  // A comma here promises another name, so a comma left before the bracket refuses the line.
  while (more && at.take(","))
    if (!argument(at, 'k', call.arguments.emplace_back()))
      return std::nullopt;
  // Something more after the bracket, such as a second call, refuses the line, so that it is not
  // silently dropped.
  if (!at.take(")") || !at.at_end())
    return std::nullopt;
  return call;
}

} // namespace

std::vector<RuleText> read_rule_lines(const std::filesystem::path& repository,
                                      const std::string& file, std::string_view comment,
                                      std::vector<Finding>& problems) {
  files::Refusal refusal;
  const std::optional<std::string> bytes =
      files::read_file(repository / files::path_of(file), kMaxTableBytes, refusal);
  // No lines come back from an unreadable file, just as from an empty one; only the finding added
  // here tells the two apart.
  if (!bytes) {
    problems.push_back(
        {"", file, 1, Rule::RuleFile,
         refusal.kind == files::Refusal::kTooLarge
             ? "the file is far larger than any rule file: is it one?"
             : "cannot read this rule file (" + refusal.why + "); the check needs it"});
    return {};
  }
  std::vector<RuleText> lines;
  std::string_view rest = text::without_bom(*bytes);
  // a CR alone ends no line here, as it would in an editor: refused, not
  // read as one long comment line that records nothing
  for (std::size_t at = rest.find('\r'); at != rest.npos; at = rest.find('\r', at + 1))
    if (at + 1 == rest.size() || rest[at + 1] != '\n') {
      const auto line = 1 + std::count(rest.begin(), rest.begin() + static_cast<long>(at), '\n');
      problems.push_back({"", file, static_cast<int>(line), Rule::RuleFile,
                          "a CR stands here without a LF after it: save the file with LF or "
                          "CR LF line ends"});
      return {};
    }
  for (int number = 1; !rest.empty(); ++number) {
    // A last line without a LF ends at the end of the bytes.
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    std::string_view line = rest.substr(0, end);
    // Steps over the LF too, but never past the end: for a last line "abc", end is 3 and 3
    // characters go, not 4.
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (line.ends_with('\r'))
      line.remove_suffix(1);
    // Trimming serves this test only; the line is handed on with its spaces. Skipped lines still
    // raise the number, so findings point at the file's own lines.
    const std::string_view bare = text::trimmed(line);
    if (!bare.empty() && !bare.starts_with(comment))
      lines.push_back({number, std::string(line)});
  }
  return lines;
}

std::vector<RuleCall> read_rule_calls(const std::filesystem::path& repository,
                                      const std::string& file, std::string_view macro,
                                      std::string_view shape, std::string_view usage,
                                      std::vector<Finding>& problems) {
  std::vector<RuleCall> calls;
  // An unreadable file gives no lines and so no calls, its finding already in `problems`.
  for (const RuleText& line : read_rule_lines(repository, file, "//", problems)) {
    // A line that does not parse costs only itself: it becomes a finding and the reading goes on,
    // so one run shows every faulty line.
    if (std::optional<RuleCall> call = call_of(line, macro, shape))
      calls.push_back(std::move(*call));
    else
      problems.push_back({"", file, line.line, Rule::RuleFile,
                          "the line is neither " + std::string(usage) + " nor a comment"});
  }
  return calls;
}

} // namespace catalogue
