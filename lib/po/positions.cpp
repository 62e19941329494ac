// A PO file's tokens read as gettext reads them: comments to the line end,
// keywords and strings anywhere, line ends no more than spaces.
#include "lib/po/positions.h"

namespace po {
namespace {

// Turns the bytes of a PO file into one record per message, with its context, id and str decoded
// and the lines they stand on, or into nothing at all when a token does not fit. One cursor moves
// forward through the input: a keyword picks the field of the newest record, and the strings after
// it are appended there, so adjacent strings join. A Lexer serves for a single run, as its records
// are moved out at the end.
bool space(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool word_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

int digit(char c, int base) {
  const int v = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : 99;
  // 99 lies above both bases used here, so a character that is no digit fails the same test as a
  // digit too large: '8' gives -1 in base 8 but 8 in base 16.
  return v < base ? v : -1;
}

class Lexer {
public:
  explicit Lexer(std::string_view bytes) : in_(bytes) {}

  std::optional<std::vector<Scanned>> run() {
    while (skip_space_and_comments()) {
      const char c = in_[at_];
      if (c == '"') {
        if (!field_ || !string())
          return std::nullopt;
        strings_ = true;
      } else if (word_char(c)) {
        // every keyword has its string, and every keyword of a message stands
        // on "#~" lines or none does
        if ((last_ != Last::kNone && !strings_) || !keyword() ||
            out_.back().obsolete != obsolete_line_)
          return std::nullopt;
        strings_ = false;
      } else {
        return std::nullopt;
      }
    }
    if (broken_ || (last_ != Last::kNone && (!strings_ || !complete())))
      return std::nullopt;
    return std::move(out_);
  }

private:
  // Past spaces and comments; false at the end. A "#~" line's tokens are
  // those of an obsolete message; any other comment, "#|" and "#~|" too,
  // runs to the line end.
  bool skip_space_and_comments() {
    while (at_ < in_.size()) {
      const char c = in_[at_];
      if (c == '\n')
        ++line_, obsolete_line_ = false;
      if (space(c)) {
        ++at_;
      } else if (c == '#' && at_ + 1 < in_.size() && in_[at_ + 1] == '~' &&
                 (at_ + 2 >= in_.size() || in_[at_ + 2] != '|')) {
        at_ += 2;
        obsolete_line_ = true;
      } else if (c == '#') {
        // gettext reads a comment as a token of its own: one inside a message,
        // or between a string and its continuation, is a syntax error there
        if (last_ != Last::kNone && (!complete() || !strings_)) {
          broken_ = true;
          return false;
        }
        field_ = nullptr;
        const std::size_t begin = at_;
        while (at_ < in_.size() && in_[at_] != '\n')
          ++at_;
        if (at_ > begin + 1 && in_[begin + 1] == ',')
          flags(in_.substr(begin + 2, at_ - begin - 2));
      } else {
        return true;
      }
    }
    return false;
  }

  // "#, fuzzy, c-format": the flags of the message that follows.
  void flags(std::string_view list) {
    for (std::size_t at = 0; at < list.size();) {
      while (at < list.size() && (list[at] == ',' || space(list[at])))
        ++at;
      const std::size_t begin = at;
      while (at < list.size() && list[at] != ',' && !space(list[at]))
        ++at;
      if (list.substr(begin, at - begin) == "fuzzy")
        fuzzy_ = true;
    }
  }

  // Whether the message read last has its translation.
  bool complete() const { return last_ == Last::kString || last_ == Last::kPluralString; }

  bool keyword() {
    const std::size_t begin = at_;
    while (at_ < in_.size() && word_char(in_[at_]))
      ++at_;
    const std::string_view word = in_.substr(begin, at_ - begin);
    const bool next = last_ == Last::kNone || complete();
    if (word == "msgctxt" && next) {
      start();
      out_.back().has_context = true;
      field_ = &out_.back().context;
      last_ = Last::kContext;
    } else if (word == "msgid" && (next || last_ == Last::kContext)) {
      if (last_ != Last::kContext)
        start();
      out_.back().id_line = line_;
      field_ = &out_.back().id;
      last_ = Last::kId;
    } else if (word == "msgid_plural" && last_ == Last::kId) {
      out_.back().plural = true;
      field_ = &ignored_;
      last_ = Last::kPlural;
    } else if (word == "msgstr" &&
               (last_ == Last::kId || last_ == Last::kPlural || last_ == Last::kPluralString)) {
      if (!out_.back().str_line)
        out_.back().str_line = line_;
      // msgstr[N]: a plural form, which the caller refuses
      std::size_t i = at_;
      while (i < in_.size() && (in_[i] == ' ' || in_[i] == '\t'))
        ++i;
      const bool form = i < in_.size() && in_[i] == '[';
      if (form != (last_ != Last::kId))
        return false;
      if (form) {
        // the forms are numbered from 0, one after another, as gettext wants them
        std::size_t close = i + 1, number = 0;
        while (close < in_.size() && in_[close] >= '0' && in_[close] <= '9' && number < 1000)
          number = number * 10 + static_cast<std::size_t>(in_[close++] - '0');
        const std::size_t expected = last_ == Last::kPlural ? 0 : forms_;
        if (close == i + 1 || close >= in_.size() || in_[close] != ']' || number != expected)
          return false;
        forms_ = number + 1;
        at_ = close + 1;
        field_ = &ignored_;
        last_ = Last::kPluralString;
      } else {
        field_ = &out_.back().str;
        last_ = Last::kString;
      }
    } else {
      return false;
    }
    return true;
  }

  void start() {
    out_.emplace_back();
    out_.back().line = line_;
    out_.back().obsolete = obsolete_line_;
    out_.back().fuzzy = fuzzy_;
    fuzzy_ = false;
  }

  // A string, decoded into the current field.
  bool string() {
    ++at_;
    const int line = line_;
    std::string& to = *field_;
    const std::size_t was = to.size();
    for (;;) {
      if (at_ >= in_.size() || in_[at_] == '\n')
        return false;
      const char c = in_[at_++];
      if (c == '"')
        break;
      if (c != '\\') {
        to += c;
        continue;
      }
      if (at_ >= in_.size())
        return false;
      const char e = in_[at_++];
      static constexpr std::string_view kFrom = "ntbrfva\\\"", kTo = "\n\t\b\r\f\v\a\\\"";
      if (const std::size_t k = kFrom.find(e); k != kFrom.npos) {
        to += kTo[k];
      } else if (digit(e, 8) >= 0 || e == 'x') {
        // gettext keeps the low 8 bits of what the digits spell
        const int base = e == 'x' ? 16 : 8;
        unsigned value = e == 'x' ? 0 : static_cast<unsigned>(digit(e, 8));
        int digits = e == 'x' ? 0 : 1;
        while (at_ < in_.size() && (base == 16 || digits < 3) && digit(in_[at_], base) >= 0) {
          value =
              (value * static_cast<unsigned>(base) + static_cast<unsigned>(digit(in_[at_], base))) &
              0xFF;
          ++at_, ++digits;
        }
        if (digits == 0)
          return false;
        to += static_cast<char>(value);
      } else {
        return false;
      }
    }
    // gettext refuses the byte that separates a context from its msgid (EOT), in any spelling
    if (to.find('\x04', was) != to.npos)
      return false;
    Scanned& m = out_.back();
    if (!m.nul_line && to.find('\0', was) != to.npos && field_ != &ignored_)
      m.nul_line = line;
    ignored_.clear();
    return true;
  }

  // the keyword read last
  enum class Last { kNone, kContext, kId, kPlural, kString, kPluralString };

  std::string_view in_;
  std::size_t at_ = 0;
  int line_ = 1;
  bool obsolete_line_ = false;
  bool fuzzy_ = false;    // flags read for the next message
  bool broken_ = false;   // a comment stood inside a message
  bool strings_ = false;  // the keyword read last has a string
  std::size_t forms_ = 0; // plural forms read of the message
  Last last_ = Last::kNone;
  std::string* field_ = nullptr;
  std::string ignored_;
  std::vector<Scanned> out_;
};

} // namespace

std::optional<std::vector<Scanned>> scan(std::string_view bytes) { return Lexer(bytes).run(); }

} // namespace po
