// Run by the build before the pack compiles: the catalogue's keys must be the
// host's (Zevik11_ET.def), each once, from tables that tables.def includes.
// Prints each finding as the compiler would and fails the build on any.
#include <cstdio>
#include <exception>

#include "lib/catalogue/sources.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: key_check REPOSITORY\n");
    return 2;
  }
  try {
    const catalogue::Sources sources = catalogue::read_sources(argv[1]);
    for (const catalogue::Finding& f : sources.problems)
      std::fprintf(stderr, "%s\n", catalogue::build_error_line(f).c_str());
    return sources.problems.empty() ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "key_check: %s\n", e.what());
    return 2;
  }
}
