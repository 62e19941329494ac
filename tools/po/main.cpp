// A stand-in for packtool with only export and import, until the two join
// its dispatcher.
#include <cstdio>
#include <map>

#include "tools/packtool/subcommand.h"

int main(int argc, char** argv) {
  CLI::App app("packtool: the translators' tool for Zevik11_ET (export and import only)",
               "packtool");
  app.require_subcommand(1);
  std::map<std::string, packtool::Run> runs{{"export", packtool::add_export(app)},
                                            {"import", packtool::add_import(app)}};
  packtool::Output o;
  int status = 2;
  try {
    try {
      app.parse(argc, argv);
      status = runs.at(app.get_subcommands().front()->get_name())(o);
    } catch (const CLI::CallForHelp&) {
      o = {app.help(), ""};
      status = 0;
    } catch (const CLI::ParseError& e) {
      throw packtool::BadInput(e.what());
    }
  } catch (const std::exception& e) {
    // nothing on standard output, so a script never takes half a result
    o = {"", std::string("packtool: ") + e.what() + '\n'};
    status = 2;
  }
  std::fwrite(o.out.data(), 1, o.out.size(), stdout);
  std::fwrite(o.err.data(), 1, o.err.size(), stderr);
  return status;
}
