// What is wrong with the catalogue, at a line of a file, in words for a
// translator; the one form in which every tool prints it.
#pragma once

#include <stdexcept>
#include <string>

namespace catalogue {

struct Finding {
  std::string key; // empty where the line names none
  std::string file;
  int line;
  std::string problem; // in plain words, for a translator
};

// "FILE:LINE: KEY: problem", without a line end: the form compilers use, so
// that editors jump to the line.
std::string finding_line(const Finding& f);

// "FILE:LINE: error: KEY: problem", as the build prints it.
std::string build_error_line(const Finding& f);

// Input the tools cannot work on (a missing or unreadable file, a file that
// is no table, pack or PO file), in one line for the translator. The
// libraries above this one report wrong input with it too.
struct BadInput : std::runtime_error {
  using std::runtime_error::runtime_error;
};

} // namespace catalogue
