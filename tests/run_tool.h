// Runs one of the built tools as a translator would from a shell, and keeps
// its exit status and both of its outputs.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace run_tool {

struct Outcome {
  int status; // -1 when the tool did not exit by itself
  std::string out, err;
};

// `s` as one word for the shell, whatever it holds.
inline std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s)
    q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// The lines of a tool's output, without their line ends.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// Runs `command` (the program, then its arguments) with its outputs caught in
// files of `scratch`, an existing folder.
inline Outcome run(const std::vector<std::string>& command, const std::filesystem::path& scratch) {
  std::string line;
  for (const std::string& word : command) {
    if (!line.empty())
      line += ' ';
    line += quoted(word);
  }
  const std::filesystem::path out = scratch / "stdout", err = scratch / "stderr";
  line += " >" + quoted(out.string()) + " 2>" + quoted(err.string());
  const int status = std::system(line.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
}

} // namespace run_tool
