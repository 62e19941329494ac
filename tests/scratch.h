// Files for the tests that run the tools: read whole, and a folder of the
// test process's own.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// A folder of this test process's own, gone when it ends.
inline const std::filesystem::path& scratch() {
  struct Folder {
    std::filesystem::path path;
    explicit Folder(std::filesystem::path p) : path(std::move(p)) {
      std::filesystem::create_directories(path);
    }
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  static const Folder folder(std::filesystem::temp_directory_path() /
                             ("pack_tests_" + std::to_string(getpid())));
  return folder.path;
}
