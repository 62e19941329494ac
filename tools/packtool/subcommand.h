// What each subcommand of packtool gives the dispatcher: one file a
// subcommand and one row of subcommands.def. A subcommand declares its command
// line through Command; the parser behind it is packtool.cpp's alone, so it
// is compiled once.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "lib/catalogue/finding.h"

namespace CLI {
class App;
}

namespace packtool {

// Wrong input, in one line: status 2.
using catalogue::BadInput;

// What a subcommand prints; it writes nothing itself, so a failure leaves
// standard output empty.
struct Output {
  std::string out, err;
};
// What runs a subcommand once the arguments are parsed: the exit status, 0 or
// 1; wrong input throws BadInput (status 2).
using Run = std::function<int(Output&)>;

enum class Need { optional, required };

// One subcommand's command line. Each parsed value is written into the
// variable given, which must outlive the run; an option's help shows the
// value it starts with, when there is one.
class Command {
public:
  explicit Command(CLI::App& app) : app_(&app) {}
  // The sentence --help gives beside the name, and the text after the options.
  void describe(const std::string& summary, const std::string& footer);
  // A positional argument, NAME in capitals.
  void argument(const std::string& name, std::string& value, const std::string& help,
                Need need = Need::optional);
  // An option with a value, "--format" or "-o,--output"; with choices, one of them.
  void option(const std::string& names, std::string& value, const std::string& help,
              const std::vector<std::string>& choices = {});
  // An option with a whole number from low to high, in decimal digits alone,
  // as written: 010 is 10, never 8, and 0x3 no number.
  void option(const std::string& names, int& value, const std::string& help, int low, int high);
  void flag(const std::string& names, bool& value, const std::string& help);

private:
  CLI::App* app_;
};

#define SUBCOMMAND(name, linux_only) Run add_##name(Command& command);
#include "tools/packtool/subcommands.def"
#undef SUBCOMMAND

// The --time-limit option of the subcommands that run a pack's code: how
// long one pack may take to be read, in whole seconds.
inline void add_time_limit(Command& command, int& seconds) {
  command.option("--time-limit", seconds,
                 "seconds a pack may take to be read before it is taken to hang", 1, 3600);
}
} // namespace packtool
