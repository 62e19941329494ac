// Where each message of a PO file begins, which libgettextpo does not keep.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace po {

// Where each message of a PO file begins (its msgctxt, else its msgid), in
// file order as libgettextpo lists them: libgettextpo keeps no positions.
// Also the lines whose strings hold an escaped NUL, which libgettextpo
// silently cuts the string at.
struct Positions {
  std::vector<int> starts;
  std::set<int> nul_lines;
};

Positions positions(const std::string& bytes);

} // namespace po
