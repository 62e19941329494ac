// The two halves of the child process that runs a pack's code, one file for
// each system: how the child sends, and how the parent starts it and waits.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace packs::launch {

// The child's side: writes all of `bytes` to the parent, or ends the child
// when the parent is gone.
void send(std::string_view bytes);

struct Limits {
  std::chrono::seconds time; // for the whole read, from the child's start
  std::size_t bytes;         // the most the child may send
};

// How the child ended: `how` in words, empty for a clean end; `timed_out`
// when it was stopped at its time limit, `flooded` when it sent more bytes
// than allowed and was stopped; `unended` when it was still running after
// it was told to end.
struct Ending {
  std::string how;
  bool timed_out = false, flooded = false, unended = false;
};

// The parent's side: runs serve(path, keys) in a child, appending what it
// sends to `bytes`, within `limits`. Whatever the child started is ended with
// it, before this returns.
Ending run_child(const std::string& path, const std::vector<std::string>& keys,
                 const Limits& limits, std::string& bytes);

} // namespace packs::launch
