// Writes the catalogue in the forms the benchmarks' alternatives read, at
// build time, from the catalogue this build compiled:
//   make_catalogue po FILE   a PO file for msgfmt: msgctxt and msgid the key,
//                            msgstr the text in UTF-8
//   make_catalogue rc FILE   a STRINGTABLE for windres, ids in source order
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "lib/catalogue/entry.h"
#include "lib/text/utf.h"

namespace {

std::string po_quoted(std::string_view utf8) {
  std::string out = "\"";
  for (char c : utf8) {
    switch (c) {
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
      break;
    case '\r':
      out += "\\r";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\t':
      out += "\\t";
      break;
    default:
      out += c;
    }
  }
  return out + "\"";
}

// windres takes no \" (a quote is ""), and reads bytes beyond ASCII in a code
// page of its own; a \x escape of four digits says each unit exactly.
std::string rc_quoted(std::u16string_view text) {
  std::string out = "L\"";
  for (char16_t u : text) {
    if (u == u'"') {
      out += "\"\"";
    } else if (u == u'\\') {
      out += "\\\\";
    } else if (u >= 0x20 && u < 0x7F) {
      out += static_cast<char>(u);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%04x", static_cast<unsigned>(u));
      out += hex;
    }
  }
  return out + "\"";
}

} // namespace

int main(int argc, char** argv) {
  const std::string form = argc == 3 ? argv[1] : "";
  if (form != "po" && form != "rc") {
    std::fprintf(stderr, "usage: make_catalogue po|rc FILE\n");
    return 2;
  }
  std::ofstream out(argv[2], std::ios::binary);
  if (form == "po") {
    out << "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n";
    // msgfmt leaves out the empty texts, as it does any untranslated message
    for (const catalogue::Entry& e : catalogue::compiled())
      out << "\nmsgctxt " << po_quoted(e.key) << "\nmsgid " << po_quoted(e.key) << "\nmsgstr "
          << po_quoted(text::utf8(e.text)) << "\n";
  } else {
    out << "STRINGTABLE\nBEGIN\n";
    unsigned id = 0;
    for (const catalogue::Entry& e : catalogue::compiled())
      out << "  " << id++ << ", " << rc_quoted(e.text) << "\n";
    out << "END\n";
  }
  out.close();
  if (!out) {
    std::fprintf(stderr, "make_catalogue: cannot write %s\n", argv[2]);
    return 2;
  }
  return 0;
}
