// A scan of a PO file's lines for where its messages begin.
#include "lib/po/positions.h"

#include <sstream>
#include <string_view>

#include "lib/text/notation.h"

namespace po {
namespace {

bool keyword(std::string_view line, std::string_view word) {
  return line.starts_with(word) && line.size() > word.size() &&
         (line[word.size()] == ' ' || line[word.size()] == '\t' || line[word.size()] == '"');
}

bool holds_nul(std::string_view line) {
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') {
      quoted = !quoted;
    } else if (quoted && line[i] == '\\' && i + 1 < line.size()) {
      const char c = line[++i];
      const bool octal = c >= '0' && c <= '7', hex = c == 'x';
      if (!octal && !hex)
        continue;
      unsigned value = octal ? static_cast<unsigned>(c - '0') : 0;
      std::size_t digits = octal ? 1 : 0;
      while (i + 1 < line.size() && (octal ? digits < 3 : true)) {
        const char d = line[i + 1];
        const int v = d >= '0' && d <= (octal ? '7' : '9') ? d - '0'
                      : hex && d >= 'a' && d <= 'f'        ? d - 'a' + 10
                      : hex && d >= 'A' && d <= 'F'        ? d - 'A' + 10
                                                           : -1;
        if (v < 0)
          break;
        value = (value * (octal ? 8 : 16) + static_cast<unsigned>(v)) & 0xFFFF;
        ++digits, ++i;
      }
      if (value == 0 && digits > 0)
        return true;
    }
  }
  return false;
}

} // namespace

Positions positions(const std::string& bytes) {
  Positions p;
  bool after_msgctxt = false;
  std::istringstream in(bytes);
  int n = 0;
  for (std::string raw; std::getline(in, raw);) {
    ++n;
    std::string_view line = raw;
    if (line.starts_with("#~"))
      line = text::trimmed(line.substr(2));
    else if (line.starts_with("#"))
      continue;
    line = text::trimmed(line);
    if (holds_nul(line))
      p.nul_lines.insert(n);
    if (keyword(line, "msgctxt")) {
      p.starts.push_back(n);
      after_msgctxt = true;
    } else if (keyword(line, "msgid")) {
      if (!after_msgctxt)
        p.starts.push_back(n);
      after_msgctxt = false;
    } else if (keyword(line, "msgstr") || keyword(line, "msgid_plural")) {
      after_msgctxt = false;
    }
  }
  return p;
}

} // namespace po
