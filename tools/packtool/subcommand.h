// What each subcommand of packtool gives the dispatcher: one file a
// subcommand, each registering itself on the command line.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <string>

#include "lib/catalogue/finding.h"

namespace packtool {

// Wrong input, in one line: status 2.
using catalogue::BadInput;

// What a subcommand prints; it writes nothing itself, so a failure leaves
// standard output empty.
struct Output {
  std::string out, err;
};
// Registers a subcommand on `app` and returns what runs it once the arguments
// are parsed: the exit status, 0 or 1; wrong input throws BadInput (status 2).
using Run = std::function<int(Output&)>;
Run add_check(CLI::App& app);
Run add_dump(CLI::App& app);
Run add_diff(CLI::App& app);
Run add_spell(CLI::App& app);
Run add_export(CLI::App& app);
Run add_import(CLI::App& app);
} // namespace packtool
