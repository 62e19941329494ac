// `packtool_spell spell [DIR]`: the spell subcommand alone, until packtool's
// dispatcher registers it beside the others.
#include <cstdio>

#include "tools/packtool/subcommand.h"

int main(int argc, char** argv) {
  CLI::App app("packtool_spell: packtool's spell subcommand on its own");
  app.require_subcommand(1);
  const packtool::Run run = packtool::add_spell(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 2;
  }
  packtool::Output output;
  int status;
  try {
    status = run(output);
  } catch (const packtool::BadInput& e) {
    output = {"", std::string("packtool: ") + e.what() + '\n'};
    status = 2;
  }
  std::fwrite(output.out.data(), 1, output.out.size(), stdout);
  std::fwrite(output.err.data(), 1, output.err.size(), stderr);
  return status;
}
