// The two halves of the child process that runs a pack's code, one file for
// each system: how the child sends, and how the parent starts it and waits.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace packs::launch {

// The child's side: writes all of `bytes` to the parent, or ends the child
// when the parent is gone.
void send(std::string_view bytes);

// The parent's side: runs serve(path, keys) in a child, appending what it
// sends to `bytes`, within the time limit. Returns how the child ended in
// words, empty for a clean end; sets `timed_out` when it was stopped.
std::string run_child(const std::string& path, const std::vector<std::string>& keys,
                      std::string& bytes, bool& timed_out);

} // namespace packs::launch
