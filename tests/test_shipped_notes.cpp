// The notes the release zips ship to Windows users (INSTALL.txt, TOOLS.txt,
// CHANGELOG.txt): the Estonian half of each, everything before the first two
// blank lines, passes the spell check the catalogue passes; and the changes
// note has a section for the version being released.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lib/catalogue/sources.h"
#include "lib/spell/spell.h"
#include "lib/text/utf.h"
#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kNotes[] = {"docs/INSTALL.txt.in", "docs/TOOLS.txt.in",
                                  "docs/CHANGELOG.txt.in"};

// What the notes name but no dictionary holds: files, folders, commands,
// programs and the PO file's keywords, which stay as they are written; and
// two Estonian words the dictionary lacks ("64-bitisele", "Ärge muutke").
constexpr const char* kNames[] = {
    "Zevik",    "ET",        "dll",       "DLL",         "exe",        "packtool", "dump",
    "diff",     "check",     "help",      "spell",       "import",     "dry",      "run",
    "po",       "PO",        "msgstr",    "msgctxt",     "msgid",      "Poedit",   "git",
    "clone",    "catalogue", "lib",       "conventions", "departures", "def",      "build",
    "sh",       "WSL",       "Debian",    "Linuxi",      "txt",        "INSTALL",  "Eesti",
    "Estonian", "Windows",   "Windowsis", "zip",         "bitisele",   "ärge",     "review",
    "against",  "html",      "cmake"};

// As configured for the zip, the version in place of @ZEVIK_VERSION@.
std::string estonian_half(std::string note) {
  const std::string version = text::utf8(ZEVIK_VERSION_TEXT);
  for (std::size_t at; (at = note.find("@ZEVIK_VERSION@")) != std::string::npos;)
    note.replace(at, 15, version);
  return note.substr(0, note.find("\n\n\n"));
}

TEST(ShippedNotes, TheEstonianHalvesPassTheSpellCheck) {
  spell::Dictionary dictionary(spell::kDefaultDictionary);
  dictionary.add_words(fs::path(ZEVIK_SOURCE_DIR) / spell::kWordList);
  const fs::path names = support::scratch() / "note_names.txt";
  std::string list;
  for (const char* name : kNames)
    list += std::string(name) + "\n";
  support::write_file(names, list);
  dictionary.add_words(names);
  for (const char* note : kNotes) {
    const std::string text = support::read_file(fs::path(ZEVIK_SOURCE_DIR) / note);
    ASSERT_FALSE(text.empty()) << note << " cannot be read";
    std::vector<catalogue::SourceEntry> lines;
    int number = 0;
    for (const std::string& line : support::lines_of(estonian_half(text)))
      lines.push_back({"", text::utf16(line).value_or(u""), note, ++number});
    for (const catalogue::Finding& f : spell::check(lines, dictionary).findings)
      ADD_FAILURE() << catalogue::finding_line(f) << "\n  "
                    << support::lines_of(estonian_half(text))[std::size_t(f.line - 1)];
  }
}

TEST(ShippedNotes, TheChangesNoteHasASectionForThisVersionInBothLanguages) {
  const std::string note = support::read_file(fs::path(ZEVIK_SOURCE_DIR) / "docs/CHANGELOG.txt.in");
  const std::string version = text::utf8(ZEVIK_VERSION_TEXT);
  const std::string estonian = estonian_half(note);
  const std::string english = note.substr(std::min(estonian.size(), note.size()));
  for (const std::string& half : {estonian, english})
    EXPECT_NE(("\n" + half + "\n").find("\n" + version + "\n"), std::string::npos)
        << "docs/CHANGELOG.txt.in: no line \"" << version << "\" starts a section in\n"
        << half;
}

} // namespace
