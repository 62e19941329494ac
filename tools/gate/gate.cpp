// Run by the build before the pack compiles: the whole of packtool check over
// the sources, spelling included. Prints each finding as the compiler would;
// any finding fails the build (status 1), and a tree that cannot be read
// (status 2) does too, so no pack and no release is made from a tree that
// check refuses.
#include <cstdio>

#include "lib/verdict/verdict.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gate REPOSITORY\n");
    return 2;
  }
  return verdict::gate(argv[1]);
}
