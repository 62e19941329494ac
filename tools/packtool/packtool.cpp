// packtool: what a translator runs over the catalogue sources and the built packs.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "lib/catalogue/entry.h"
#include "lib/files/files.h"
#include "lib/files/output.h"
#include "lib/packs/child.h"
#include "lib/text/utf.h"
#include "tools/packtool/subcommand.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <filesystem>
#include <io.h>
#include <windows.h>
#endif

namespace packtool {

void Command::describe(const std::string& summary, const std::string& footer) {
  app_->description(summary);
  app_->footer(footer);
}

void Command::argument(const std::string& name, std::string& value, const std::string& help,
                       Need need) {
  app_->add_option(name, value, help)->required(need == Need::required);
}

void Command::option(const std::string& names, std::string& value, const std::string& help,
                     const std::vector<std::string>& choices) {
  CLI::Option* option = app_->add_option(names, value, help)->capture_default_str();
  if (!choices.empty())
    option->check(CLI::IsMember(choices));
}

void Command::option(const std::string& names, int& value, const std::string& help, int low,
                     int high) {
  // the parser would read 010 in base 8 and 0x3 in base 16
  const CLI::Validator decimal(
      [](std::string& given) -> std::string {
        if (given.empty() || given.find_first_not_of("0123456789") != std::string::npos)
          return "Value " + given + " is not a whole number in decimal digits";
        given.erase(0, std::min(given.find_first_not_of('0'), given.size() - 1));
        return "";
      },
      "NUMBER");
  app_->add_option(names, value, help)
      ->transform(decimal)
      ->check(CLI::Range(low, high))
      ->capture_default_str();
}

void Command::flag(const std::string& names, bool& value, const std::string& help) {
  app_->add_flag(names, value, help);
}

namespace {

struct Subcommand {
  const char* name;
  bool linux_only;
  Run (*add)(Command&); // none in the Windows tool for a Linux-only one
};
#if defined(_WIN32)
#define ADD_true(add) nullptr
#else
#define ADD_true(add) add
#endif
#define ADD_false(add) add
constexpr Subcommand kSubcommands[] = {
#define SUBCOMMAND(name, linux_only) {#name, linux_only, ADD_##linux_only(add_##name)},
#include "tools/packtool/subcommands.def"
#undef SUBCOMMAND
};
#undef ADD_true
#undef ADD_false

// Which subcommands a message names: those this tool serves, those in the
// Linux tool only, or those in both.
enum class Which { served, linux_only, everywhere };

// Their names as "a, b or c", or with another last word.
std::string names(Which which = Which::served, const char* last = "or") {
  std::vector<const char*> picked;
  for (const Subcommand& s : kSubcommands)
    if (which == Which::served ? s.add != nullptr : s.linux_only == (which == Which::linux_only))
      picked.push_back(s.name);
  std::string all;
  for (std::size_t i = 0; i < picked.size(); ++i)
    all += std::string(i == 0                  ? ""
                       : i + 1 < picked.size() ? ", "
                                               : std::string(" ") + last + ' ') +
           picked[i];
  return all;
}

std::string version() {
  for (const catalogue::Entry& e : catalogue::compiled())
    if (e.key == "GetTrVersion")
      return "packtool " + text::utf8(e.text);
  return "packtool";
}

std::string footer() {
  return "LIBRARY, OLD and NEW are built packs: Zevik11_ET.so for packtool on Linux,\n"
         "Zevik11_ET.dll for packtool.exe on Windows. packtool SUBCOMMAND --help tells more.\n" +
         names(Which::linux_only, "and") +
         " work on the table sources and are in the Linux tool only;\n" + "packtool.exe serves " +
         names(Which::everywhere, "and") +
         ".\n"
         "\n"
         "Exit status: 0 when all is well; 1 when check finds something, dump misses keys,\n"
         "diff finds differences, spell an unknown word or import a finding; 2 when the\n"
         "input is wrong (a missing file, a file that is no pack or table, an unknown\n"
         "subcommand or option), when the pack crashes or hangs while it is read, or when\n"
         "the output cannot be written, with one line on standard error. A reader that\n"
         "closes the output early (packtool dump ... | head) changes nothing of this.";
}

// One line, whatever the parser's message holds.
std::string one_line(std::string message) {
  std::replace(message.begin(), message.end(), '\n', ' ');
  while (message.ends_with(' '))
    message.pop_back();
  return message;
}

int run(std::vector<std::string> args, Output& output) {
  CLI::App app("packtool: the translators' tool for Zevik11_ET, the Estonian language pack of "
               "Tarnavo.",
               "packtool");
  // the same options on Windows: /work/pack.dll is a path there too, not an option
  app.allow_windows_style_options(false);
  app.set_version_flag("--version", version(), "Shows the pack's version.");
  app.footer(footer());
  std::vector<std::pair<CLI::App*, Run>> runs;
  for (const Subcommand& s : kSubcommands)
    if (s.add) {
      CLI::App* subcommand = app.add_subcommand(s.name);
      Command command(*subcommand);
      runs.emplace_back(subcommand, s.add(command));
    }

  const std::string first = args.empty() ? "" : args.front();
  std::reverse(args.begin(), args.end()); // the parser takes them last first
  try {
    app.parse(args);
  } catch (const CLI::Success& e) {
    // --help or --version
    std::ostringstream out, err;
    app.exit(e, out, err);
    output.out = out.str();
    return 0;
  } catch (const CLI::ParseError& e) {
    const std::vector<CLI::App*> chosen = app.get_subcommands();
    if (chosen.empty() && !first.empty() && !first.starts_with('-')) {
      // a translator who read the Linux tool's help may well try one here
      for (const Subcommand& s : kSubcommands)
        if (!s.add && first == s.name)
          throw BadInput("'" + first +
                         "' is in the Linux tool only, as it works on the table sources: use " +
                         names() + " (see packtool --help)");
      throw BadInput("unknown subcommand '" + first + "': use " + names() +
                     " (see packtool --help)");
    }
    const std::string name = chosen.empty() ? "packtool" : "packtool " + chosen.front()->get_name();
    throw BadInput((chosen.empty() ? "" : chosen.front()->get_name() + ": ") + one_line(e.what()) +
                   " (see " + name + " --help)");
  }
  for (auto& [command, run] : runs)
    if (command->parsed())
      return run(output);
  throw BadInput("no subcommand: use " + names() + " (see packtool --help)");
}

int main_with(std::vector<std::string> args) {
  Output output;
  int status;
  const auto refuse = [&](const std::string& why) {
    // nothing on standard output, so a script never takes half a result
    output.out.clear();
    output.err = "packtool: " + why + '\n';
    status = 2;
  };
  files::hear_closed_readers();
  try {
    status = run(std::move(args), output);
  } catch (const files::ReaderClosed&) {
    // an output named by -o whose reader went away: as when standard output's does
    status = 0;
  } catch (const std::bad_alloc&) {
    refuse("out of memory");
  } catch (const std::exception& e) {
    refuse(e.what());
  }
  // A full disk is an error too, not a result nobody got; a reader that
  // closed the pipe (head) took what it wanted, and the status stays the run's.
  errno = 0;
  const bool written =
      std::fwrite(output.out.data(), 1, output.out.size(), stdout) == output.out.size() &&
      std::fflush(stdout) == 0;
  const int error = errno;
  std::fwrite(output.err.data(), 1, output.err.size(), stderr);
  if (!written && !files::reader_closed(stdout, error)) {
    const std::string line = std::string("packtool: cannot write the output: ") +
                             (error ? std::strerror(error) : "write error") + '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    return 2;
  }
  return status;
}

} // namespace
} // namespace packtool

#if defined(_WIN32)
int wmain(int argc, wchar_t** argv) {
  // UTF-8 out, with the line ends the tool writes
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  SetConsoleOutputCP(CP_UTF8);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    const std::u8string arg = std::filesystem::path(argv[i]).u8string();
    args.emplace_back(arg.begin(), arg.end());
  }
  // the tool itself, started by lib/packs/child_windows.cpp to run a pack's code
  if (args.size() == 2 && args[0] == packs::kServeArgument)
    return packs::serve_as_child(args[1]);
  return packtool::main_with(std::move(args));
}
#else
int main(int argc, char** argv) { return packtool::main_with({argv + 1, argv + argc}); }
#endif
