// packtool: what a translator runs over the catalogue sources and the built packs.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "tools/conventions/catalogue_sources.h"
#include "tools/conventions/conventions.h"
#include "tools/packtool/library.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace packtool {
namespace {

namespace fs = std::filesystem;

constexpr const char* kHelp =
    R"(packtool: the translators' tool for Zevik11_ET, the Estonian language pack of Tarnavo.

Usage:
  packtool check [DIR]
      Checks every text of the catalogue tables (catalogue/*.def) against the
      catalogue's conventions: characters, spaces, line breaks, colons,
      question marks, full stops, placeholders and the rest. DIR is the pack's
      source folder; without it, the folder is found from the current one.
      Each finding is printed as FILE:LINE: KEY: what is wrong.

  packtool dump LIBRARY [--format tsv|json]
      Lists every text of a built pack in the catalogue's order: key, length
      in UTF-16 code units, and text. TSV (tab-separated) by default, or a
      JSON array. Keys the pack lacks are listed on standard error.

  packtool diff OLD NEW
      Compares two built packs key by key: keys added, keys missing, and
      texts changed, with both texts. For the review before a release.

  packtool --help
      Shows this help.

LIBRARY, OLD and NEW are built packs: Zevik11_ET.so for packtool on Linux,
Zevik11_ET.dll for packtool.exe on Windows. Texts are shown as the tables
write them: \r is a line break, \\ a backslash; diff also writes a double
quote inside a text as \".

Exit status: 0 when all is well; 1 when check finds something, dump misses
keys or diff finds differences; 2 when the input is wrong (a missing file, a
file that is no pack, an unknown subcommand or option).
)";

fs::path path_of(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string hex_escape(char16_t c) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(c));
  return buffer;
}

bool needs_hex(char16_t c) { return c < 0x20 || c == 0x7F || (c >= 0xD800 && c <= 0xDFFF); }

// A text in the notation of the tables, in UTF-8.
std::string notation(std::u16string_view text, bool escape_quotes) {
  std::string out;
  for (char16_t c : text) {
    if (c == u'\r')
      out += "\\r";
    else if (c == u'\n')
      out += "\\n";
    else if (c == u'\t')
      out += "\\t";
    else if (c == u'\\')
      out += "\\\\";
    else if (c == u'"' && escape_quotes)
      out += "\\\"";
    else if (needs_hex(c))
      out += hex_escape(c);
    else
      out += conventions::to_utf8(std::u16string_view(&c, 1));
  }
  return out;
}

// Quoted in the tables' notation, which is also a valid JSON string.
std::string in_quotes(std::u16string_view text) { return '"' + notation(text, true) + '"'; }

std::string counted(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + ' ' + (n == 1 ? one : many);
}

struct Arguments {
  std::vector<std::string> positional;
  std::string format = "tsv";
};

Arguments parse(const std::string& command, std::span<const std::string> rest, bool has_format) {
  Arguments a;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const std::string& arg = rest[i];
    if (has_format && (arg == "--format" || arg.starts_with("--format="))) {
      if (arg == "--format" && i + 1 == rest.size())
        throw BadInput("--format needs a value: tsv or json");
      a.format = arg == "--format" ? rest[++i] : arg.substr(9);
      if (a.format != "tsv" && a.format != "json")
        throw BadInput("unknown format '" + a.format + "': use tsv or json");
    } else if (arg.size() > 1 && arg.starts_with('-')) {
      throw BadInput("unknown option " + arg + " for " + command + " (see packtool --help)");
    } else {
      a.positional.push_back(arg);
    }
  }
  return a;
}

int check(const Arguments& a, std::string& out) {
  if (a.positional.size() > 1)
    throw BadInput("check takes at most one folder: packtool check [DIR]");
  std::error_code ignored;
  const std::string where = a.positional.empty() ? "the current folder" : a.positional[0];
  const fs::path start = a.positional.empty() ? fs::current_path() : path_of(a.positional[0]);
  if (!fs::is_directory(start, ignored))
    throw BadInput("no such folder: " + where);
  const fs::path repository = conventions::find_repository(start);
  if (repository.empty())
    throw BadInput(where +
                   " is not within the pack's sources: no catalogue/tables.def there or above");

  const conventions::Sources sources = [&] {
    try {
      return conventions::read_sources(repository);
    } catch (const std::runtime_error& e) {
      throw BadInput(e.what());
    }
  }();
  std::vector<conventions::Finding> findings = sources.problems;
  const std::vector<conventions::Entry> entries = sources.views();
  for (conventions::Finding& f : conventions::check(entries))
    findings.push_back(std::move(f));

  for (const conventions::Finding& f : findings)
    out += f.file + ':' + std::to_string(f.line) + ": " + (f.key.empty() ? "" : f.key + ": ") +
           f.problem + '\n';
  out += counted(entries.size(), "entry", "entries") + ", " +
         (findings.empty() ? "no findings" : counted(findings.size(), "finding", "findings")) +
         '\n';
  return findings.empty() ? 0 : 1;
}

int dump(const Arguments& a, std::string& out, std::string& err) {
  if (a.positional.size() != 1)
    throw BadInput("dump takes one library: packtool dump LIBRARY [--format tsv|json]");
  const Library pack(a.positional[0]);
  const bool json = a.format == "json";
  std::string rows;
  std::size_t missing = 0;
  for (const conventions::Entry& e : conventions::catalogue()) {
    const std::string key(e.key);
    const auto text = pack.text(key);
    if (!text) {
      err += a.positional[0] + ": missing key " + key + '\n';
      ++missing;
    } else if (json) {
      rows += std::string(rows.empty() ? "" : ",\n") + "  {\"key\": \"" + key +
              "\", \"length\": " + std::to_string(text->size()) +
              ", \"text\": " + in_quotes(*text) + '}';
    } else {
      rows += key + '\t' + std::to_string(text->size()) + '\t' + notation(*text, false) + '\n';
    }
  }
  out = json ? "[\n" + rows + (rows.empty() ? "" : "\n") + "]\n" : rows;
  if (missing)
    err += a.positional[0] + ": lacks " + counted(missing, "key", "keys") + " of the catalogue\n";
  return missing ? 1 : 0;
}

int diff(const Arguments& a, std::string& out) {
  if (a.positional.size() != 2)
    throw BadInput("diff takes two libraries: packtool diff OLD NEW");
  const Library old_pack(a.positional[0]), new_pack(a.positional[1]);

  // The catalogue's keys in source order, then those it does not know, by name.
  std::vector<std::string> keys, unknown;
  for (const conventions::Entry& e : conventions::catalogue())
    keys.emplace_back(e.key);
  for (const Library* pack : {&old_pack, &new_pack})
    for (const std::string& name : pack->exports())
      if (std::find(keys.begin(), keys.end(), name) == keys.end())
        unknown.push_back(name);
  std::sort(unknown.begin(), unknown.end());
  unknown.erase(std::unique(unknown.begin(), unknown.end()), unknown.end());
  keys.insert(keys.end(), unknown.begin(), unknown.end());

  std::size_t changed = 0, added = 0, missing = 0;
  for (const std::string& key : keys) {
    const auto was = old_pack.text(key), is = new_pack.text(key);
    if (was && is && *was != *is) {
      out += key + ": changed from " + in_quotes(*was) + " to " + in_quotes(*is) + '\n';
      ++changed;
    } else if (!was && is) {
      out += key + ": added, " + in_quotes(*is) + '\n';
      ++added;
    } else if (was && !is) {
      out += key + ": missing, was " + in_quotes(*was) + '\n';
      ++missing;
    }
  }
  if (changed + added + missing)
    out += std::to_string(changed) + " changed, " + std::to_string(added) + " added, " +
           std::to_string(missing) + " missing\n";
  return changed + added + missing ? 1 : 0;
}

int run(const std::vector<std::string>& args) {
  std::string out, err;
  int status = 2;
  try {
    if (std::any_of(args.begin(), args.end(),
                    [](const std::string& a) { return a == "--help" || a == "-h"; })) {
      out = kHelp;
      status = 0;
    } else if (args.empty()) {
      throw BadInput("no subcommand: use check, dump or diff (see packtool --help)");
    } else {
      const std::string& command = args[0];
      const std::span<const std::string> rest(args.begin() + 1, args.end());
      if (command == "check")
        status = check(parse(command, rest, false), out);
      else if (command == "dump")
        status = dump(parse(command, rest, true), out, err);
      else if (command == "diff")
        status = diff(parse(command, rest, false), out);
      else
        throw BadInput("unknown subcommand '" + command +
                       "': use check, dump or diff (see packtool --help)");
    }
  } catch (const std::exception& e) {
    // nothing on standard output, so a script never takes half a result
    out.clear();
    err = std::string("packtool: ") + e.what() + '\n';
    status = 2;
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fwrite(err.data(), 1, err.size(), stderr);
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
  return packtool::run(args);
}
#else
int main(int argc, char** argv) { return packtool::run({argv + 1, argv + argc}); }
#endif
