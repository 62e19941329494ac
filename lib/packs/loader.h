// How a built pack is opened on each system, one file for each: its export
// list read from the file, and its code loaded and its entries resolved in the
// child. library.cpp holds what both share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "entry/signature.h"
#include "lib/binary/image_file.h"

namespace packs::loader {

using zevik::TextEntry;

// What the file at `path` holds, from its first bytes; throws
// catalogue::BadInput for anything that is neither (shared, library.cpp).
binary::Format library_format(const std::string& path);

// The file's exported functions; throws catalogue::BadInput for a library
// of the other system, or one that is no library of this system's kind.
std::vector<std::string> exports_of(const std::string& path);

// Throws catalogue::BadInput when this tool cannot run the pack's code
// at all (a runtime the pack needs that the tool lacks).
void refuse_unrunnable(const std::string& path);

// Null, after sending why, when the pack cannot be loaded; runs in the child.
void* load(const std::string& path);

TextEntry resolve(void* handle, const std::string& key);

// Whether `entry` lies in the pack's own loaded image, not in another module
// that a forwarder or the library's dependencies lead to.
bool own_code(void* handle, TextEntry entry);

// Shared, library.cpp: the file's exports that could be keys; throws
// catalogue::BadInput for a file that holds no pack or cannot be run.
std::vector<std::string> checked_exports(const std::string& path);
// The keys worth asking for: the host's, in the catalogue's order (each
// once, as the build refuses a key declared twice), whatever else a file
// exports.
std::vector<std::string> host_keys();

} // namespace packs::loader
