// Run by the build before the pack compiles: the whole of packtool check over
// the sources. The catalogue's keys must be the host's (Zevik11_ET.def), each
// once, from tables that tables.def includes; the texts must keep the
// conventions, the host's texts and the identity entries' forms. Prints each
// finding as the compiler would; any finding fails the build (status 1), so
// no pack and no release is made from a tree that check refuses.
#include <cstdio>
#include <exception>

#include "lib/conventions/tree.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gate REPOSITORY\n");
    return 2;
  }
  try {
    const conventions::Checked checked = conventions::check_tree(argv[1]);
    for (const catalogue::Finding& f : checked.findings)
      std::fprintf(stderr, "%s\n", catalogue::build_error_line(f).c_str());
    return checked.findings.empty() ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gate: %s\n", e.what());
    return 2;
  }
}
