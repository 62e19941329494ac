// A pack's code runs in a child process of the tool, so a damaged pack that
// faults, hangs or exits takes down the child and never the tool. The child
// sends its texts back over a pipe in frames; the parent checks every frame.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "lib/packs/protocol.h"

namespace packs {

// The whole pack is read within this time, or the child is stopped, unless
// the user gives another.
constexpr int kTimeLimitSeconds = 10;

// packtool.exe runs itself with this first argument and a pack's path to be
// that child; it is not a subcommand a translator sees.
constexpr const char* kServeArgument = "--serve-pack-to-parent";

// The child's side: what `serve` (in library.cpp) sends, in protocol.h's frames.
void send_loaded();
void send_load_failed(const std::string& message);
// `units` null when the pack has no entry `key`.
void send_text(const std::string& key, const char16_t* units, std::uint32_t length);
void send_broken(const std::string& key, Broken how);
void send_done();

// Loads the pack at `path` and sends each of `keys` in turn; runs in the child.
void serve(const std::string& path, const std::vector<std::string>& keys);

// The parent's side: runs `serve` in a child and returns the texts of the keys
// the pack has. Throws catalogue::BadInput, naming the key being read, when the
// child crashes, outlasts `time_limit`, stops early, sends more than a pack can
// or anything but the frames asked for.
std::map<std::string, std::u16string> texts_from_child(const std::string& path,
                                                       const std::vector<std::string>& keys,
                                                       std::chrono::seconds time_limit);

// Windows alone (child_windows.cpp), where the child is the tool run again:
// the child process's main, `path` as the parent passed it.
int serve_as_child(const std::string& path);
// No dialog, no debugger: a fault ends the child with its exception code.
void quiet_child();

} // namespace packs
