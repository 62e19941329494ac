// The rule files read as the tables are read.
#include "lib/catalogue/rule_file.h"

#include <optional>

#include "lib/catalogue/host_keys.h"
#include "lib/catalogue/sources.h"
#include "lib/files/files.h"
#include "lib/text/notation.h"
#include "lib/text/utf.h"

namespace catalogue {
namespace {

// A line of a rule file, read left to right.
class Cursor {
public:
  explicit Cursor(std::string_view line) : rest_(line) {}

  void skip_spaces() {
    while (!rest_.empty() && (rest_.front() == ' ' || rest_.front() == '\t'))
      rest_.remove_prefix(1);
  }
  bool take(std::string_view token) {
    skip_spaces();
    if (!rest_.starts_with(token))
      return false;
    rest_.remove_prefix(token.size());
    return true;
  }
  std::string name() {
    skip_spaces();
    std::size_t n = 0;
    while (n < rest_.size() && is_key_char(rest_[n]))
      ++n;
    std::string id(rest_.substr(0, n));
    rest_.remove_prefix(n);
    return id;
  }
  bool at_end() {
    skip_spaces();
    return rest_.empty() || rest_.starts_with("//");
  }
  // The body of a literal, its opening quote taken; false if it is not closed,
  // holds a wrong escape or bytes that are no UTF-8.
  bool literal(std::u16string& text) {
    while (!rest_.empty()) {
      if (rest_.front() == '"') {
        rest_.remove_prefix(1);
        return true;
      }
      if (rest_.front() == '\\') {
        rest_.remove_prefix(1);
        if (!text::read_escape(rest_, text).empty())
          return false;
        continue;
      }
      const std::optional<text::Decoded> d = text::decode_utf8(rest_);
      if (!d)
        return false;
      text::append_utf16(d->c, text);
      rest_.remove_prefix(d->size);
    }
    return false;
  }

private:
  std::string_view rest_;
};

bool argument(Cursor& at, char kind, RuleArgument& out) {
  if (kind == 'k')
    return !(out.name = at.name()).empty();
  return at.take(kind == 'u' ? "u\"" : "\"") && at.literal(out.text);
}

std::optional<RuleCall> call_of(const RuleText& line, std::string_view macro,
                                std::string_view shape) {
  Cursor at(line.text);
  if (!at.take(macro) || !at.take("("))
    return std::nullopt;
  RuleCall call{line.line, {}};
  const bool more = shape.ends_with('+');
  if (more)
    shape.remove_suffix(1);
  for (std::size_t i = 0; i < shape.size(); ++i) {
    if (i > 0 && !at.take(","))
      return std::nullopt;
    if (!argument(at, shape[i], call.arguments.emplace_back()))
      return std::nullopt;
  }
  while (more && at.take(","))
    if (!argument(at, 'k', call.arguments.emplace_back()))
      return std::nullopt;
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
  if (!bytes) {
    problems.push_back(
        {"", file, 1,
         refusal.kind == files::Refusal::kTooLarge
             ? "the file is far larger than any rule file: is it one?"
             : "cannot read this rule file (" + refusal.why + "); the check needs it"});
    return {};
  }
  std::vector<RuleText> lines;
  std::string_view rest = *bytes;
  if (rest.starts_with("\xEF\xBB\xBF"))
    rest.remove_prefix(3);
  for (int number = 1; !rest.empty(); ++number) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (line.ends_with('\r'))
      line.remove_suffix(1);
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
  for (const RuleText& line : read_rule_lines(repository, file, "//", problems)) {
    if (std::optional<RuleCall> call = call_of(line, macro, shape))
      calls.push_back(std::move(*call));
    else
      problems.push_back(
          {"", file, line.line, "the line is neither " + std::string(usage) + " nor a comment"});
  }
  return calls;
}

} // namespace catalogue
