// Files for the tests: read whole, split into lines, and a folder of the test
// process's own.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace support {

// The whole file; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);

// `bytes` as the whole of the file at `path`.
void write_file(const std::filesystem::path& path, const std::string& bytes);

// Every file below `root`, by its path from there, and its bytes: two trees
// compare equal byte for byte.
std::map<std::string, std::string> tree_contents(const std::filesystem::path& root);

// The lines of a text, without their line ends.
std::vector<std::string> lines_of(const std::string& text);

// A folder of this test process's own, gone when it ends: every file a test
// makes lies below it.
const std::filesystem::path& scratch();

// A device of the test's own in `folder`, so that no fault of a tool's can
// harm the machine's: "null" (takes anything) or "full" (no space left). Empty
// when devices cannot be made there (not root, or a file system mounted
// nodev): the test then skips.
std::filesystem::path own_device(const std::filesystem::path& folder, const std::string& kind);

// scratch() / `name`, made empty for the test that asks for it.
std::filesystem::path fresh_folder(const std::string& name);

} // namespace support
