// What each subcommand of packtool gives the dispatcher: one file a
// subcommand, each registering itself on the command line.
#pragma once

#include <CLI/CLI.hpp>
#include <algorithm>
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

// The --time-limit option of the subcommands that run a pack's code: how
// long one pack may take to be read, in whole seconds.
// Decimal digits alone, as written: 010 is 10, never 8, and 0x3 no number.
inline void add_time_limit(CLI::App* command, int& seconds) {
  const CLI::Validator decimal(
      [](std::string& value) -> std::string {
        if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos)
          return "Value " + value + " is not whole seconds in decimal digits";
        value.erase(0, std::min(value.find_first_not_of('0'), value.size() - 1));
        return "";
      },
      "SECONDS");
  command
      ->add_option("--time-limit", seconds,
                   "seconds a pack may take to be read before it is taken to hang")
      ->transform(decimal)
      ->check(CLI::Range(1, 3600))
      ->capture_default_str();
}
} // namespace packtool
