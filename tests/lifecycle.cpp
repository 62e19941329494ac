// A host's whole session, a thousand times over: load the pack, resolve and
// call every entry, unload it. Run under Valgrind's memcheck (or a sanitizer)
// it proves that loading, calling and unloading leak nothing and touch no
// memory they should not. Usage: lifecycle <pack.so> [cycles]
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "lib/catalogue/entry.h"
#include "tests/support/sweep.h"

using zevik::TextEntry;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <pack> [cycles]\n", argv[0]);
    return 2;
  }
  const char* path = argv[1];
  const int cycles = argc > 2 ? std::atoi(argv[2]) : 1000;
  for (int cycle = 0; cycle < cycles; ++cycle) {
    void* pack = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!pack) {
      std::fprintf(stderr, "cycle %d: %s\n", cycle, dlerror());
      return 1;
    }
    // Every key resolved, a tenth of the entries called in turn: memcheck
    // translates an entry's code afresh after each load, and calling all of
    // them every cycle would take minutes. Every ten cycles each entry has
    // been called once, and over the thousand with cut, whole and huge counts.
    const auto entries = catalogue::compiled();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const catalogue::Entry& e = entries[i];
      auto entry = reinterpret_cast<TextEntry>(dlsym(pack, std::string(e.key).c_str()));
      if (!entry) {
        std::fprintf(stderr, "cycle %d: no entry %.*s\n", cycle, static_cast<int>(e.key.size()),
                     e.key.data());
        return 1;
      }
      if (i % 10 != static_cast<std::size_t>(cycle) % 10)
        continue;
      // The heap buffer has just the min(L, count) + 1 units a host must
      // give, so memcheck sees any write past them. Canaries, not the zeros
      // make_unique leaves, so that a missing zero shows.
      const std::uint32_t length = static_cast<std::uint32_t>(e.text.size());
      const std::uint32_t count = cycle / 10 % 3 == 0   ? length / 2
                                  : cycle / 10 % 3 == 1 ? length
                                                        : ~0u;
      const std::uint32_t k = count < length ? count : length;
      auto buffer = std::make_unique<char16_t[]>(k + 1);
      std::fill_n(buffer.get(), k + 1, sweep::kCanary);
      if (entry(buffer.get(), count) != buffer.get() ||
          std::u16string_view(buffer.get(), k) != e.text.substr(0, k) || buffer[k] != 0) {
        std::fprintf(stderr, "cycle %d: %.*s broke the copy\n", cycle,
                     static_cast<int>(e.key.size()), e.key.data());
        return 1;
      }
    }
    if (dlclose(pack) != 0) {
      std::fprintf(stderr, "cycle %d: dlclose: %s\n", cycle, dlerror());
      return 1;
    }
    // Unloaded for real, so the next cycle maps it afresh.
    if (void* still = dlopen(path, RTLD_NOW | RTLD_NOLOAD)) {
      dlclose(still);
      std::fprintf(stderr, "cycle %d: the pack stayed loaded\n", cycle);
      return 1;
    }
  }
  std::printf("%d cycles of load, resolving every key, calls and unload\n", cycles);
  return 0;
}
