// packtool on packs whose code misbehaves: fixtures that fault, hang or end
// the process, and copies of the real pack damaged at seeded offsets. The tool
// itself always ends, with 0, 1 or 2, and a refusal is one line naming what
// happened; natively, and the Windows tool under Wine when ZEVIK_WINE names it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "lib/packs/loader.h"
#include "lib/packs/protocol.h"
#include "tests/support/files.h"
#include "tests/support/run.h"

namespace {

namespace fs = std::filesystem;

// Beyond the tool's own limit for a pack (10 s unless given), and Wine's start.
constexpr auto kBound = std::chrono::seconds(40);
// How each run here is started: killed, with all it started, past kBound.
const support::Options kBounded{.cwd = {}, .shell = {}, .out = {}, .deadline = kBound};

using support::Outcome;

// The most a child may send when asked for the keys the tool asks for.
std::size_t most_bytes() { return packs::most_bytes(packs::loader::host_keys()); }

const std::string kContract = "the pack breaks the contract of its entries: GetTrMnuOpen ";
using support::scratch;

// `at_once` at a time, eight unless told, each as kBounded says.
std::vector<Outcome> run_all(const std::vector<std::vector<std::string>>& commands,
                             std::size_t at_once = 8) {
  return support::run_all(commands, kBounded, at_once);
}

std::vector<unsigned char> read_bytes(const fs::path& path) {
  const std::string bytes = support::read_file(path);
  return {bytes.begin(), bytes.end()};
}

// `count` copies of `pack`, each damaged at one seeded place: a bit flipped, a
// byte overwritten, or a run of up to 16 bytes overwritten.
std::vector<fs::path> damaged_copies(const fs::path& pack, int count) {
  const std::vector<unsigned char> original = read_bytes(pack);
  std::mt19937 random(20261223); // fixed: the same copies every run
  std::vector<fs::path> copies;
  for (int i = 0; i < count; ++i) {
    std::vector<unsigned char> bytes = original;
    const std::size_t at = random() % bytes.size();
    switch (i % 3) {
    case 0:
      bytes[at] ^= static_cast<unsigned char>(1u << (random() % 8));
      break;
    case 1:
      bytes[at] = static_cast<unsigned char>(random());
      break;
    default:
      for (std::size_t n = 2 + random() % 15, k = at; n-- && k < bytes.size(); ++k)
        bytes[k] = static_cast<unsigned char>(random());
    }
    copies.push_back(scratch() / ("damaged_" + std::to_string(i) + pack.extension().string()));
    std::ofstream(copies.back(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  return copies;
}

std::size_t lines_in(const std::string& text) {
  std::size_t n = 0;
  for (char c : text)
    n += c == '\n';
  return n;
}

// What a debugger or an unhandled fault prints, under Wine or natively.
bool shows_a_debugger(const std::string& err) {
  for (const char* sign : {"Unhandled", "Backtrace", "winedbg", "Register dump", "Core dumped",
                           "core dumped", "Segmentation fault"})
    if (err.find(sign) != std::string::npos)
      return true;
  return false;
}

// Every run ended by itself with 0, 1 or 2, printed no debugger's output, and
// refused in one line and nothing else. Returns how many ended with each status.
std::map<int, int> expect_orderly(const std::vector<fs::path>& packs,
                                  const std::vector<Outcome>& outcomes) {
  std::map<int, int> statuses;
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    const Outcome& o = outcomes[i];
    const std::string what = packs[i].filename().string() + ": " + o.err;
    EXPECT_FALSE(o.hung) << what << "hung";
    EXPECT_EQ(o.signal, 0) << what << "killed by signal " << o.signal;
    EXPECT_TRUE(o.status >= 0 && o.status <= 2) << what << "status " << o.status;
    EXPECT_FALSE(shows_a_debugger(o.err)) << what;
    if (o.status == 2) {
      EXPECT_EQ(o.out, "") << what;
      EXPECT_TRUE(o.err.starts_with("packtool: ") && lines_in(o.err) == 1) << what;
    }
    ++statuses[o.hung ? -2 : o.signal ? -1 : o.status];
  }
  return statuses;
}

std::vector<std::string> dump_with(const std::vector<std::string>& tool, const fs::path& pack,
                                   const std::string& time_limit = "10") {
  std::vector<std::string> command = tool;
  command.insert(command.end(), {"dump", pack.string(), "--time-limit", time_limit});
  return command;
}

void report(const char* what, const std::map<int, int>& statuses) {
  std::cout << what << ":";
  for (auto [status, n] : statuses)
    std::cout << " status " << status << " x" << n;
  std::cout << '\n';
}

// The faulty fixtures, by `tool` with `time_limit`, in
// `fixtures`/FAULT/Zevik11_ET.EXT: what packtool says of each, after
// "packtool: PATH: ".
void expect_faults_named(const std::vector<std::string>& tool, const std::string& time_limit,
                         const fs::path& fixtures, const std::string& extension,
                         std::vector<std::pair<std::string, std::string>> faults) {
  // and the entries that break their contract, named alike on every platform
  faults.insert(
      faults.end(),
      {{"nozero", "the pack breaks the contract of its entries: GetTrMnuOpen wrote no zero within "
                  "the count of units it was given"},
       {"overrun", "the pack breaks the contract of its entries: GetTrMnuOpen wrote past the count "
                   "of units it was given"},
       {"ignorecount", kContract + "wrote past the count of units it was given"},
       {"emptycut", kContract + "did not give its text cut to a smaller count"},
       // at counts that neither 0, half nor the full count tries
       {"pastatfive", kContract + "wrote past the count of units it was given"},
       {"otheratfive", kContract + "did not give its text cut to a smaller count"},
       {"nullreturn", kContract + "returned another pointer than the buffer it was given"},
       {"otherarray", kContract + "returned another pointer than the buffer it was given"},
       {"before", kContract + "wrote before the buffer it was given"},
       {"throws", kContract + "threw a C++ exception"},
       {"forwarded", kContract + "is no code of the pack's own (it leads into another module) "
                                 "and was not called"}});
  // the DLL's forwarder is refused from the file, before anything is loaded
  if (extension == ".dll")
    for (auto& [fault, says] : faults)
      if (fault == "forwarded")
        says = "the pack forwards 1 export to another module, which no pack of its own does; "
               "nothing was loaded";
  std::vector<fs::path> packs;
  std::vector<std::string> expected;
  std::vector<std::vector<std::string>> commands;
  for (const auto& [fault, says] : faults) {
    packs.push_back(fixtures / fault / ("Zevik11_ET" + extension));
    expected.push_back(says);
    // the short limit for the packs that wait it out alone: a loaded machine may
    // take longer than that to start a sanitized child that then crashes as it should
    const bool waits = fault == "hang" || fault == "stall" || fault == "closepipe";
    commands.push_back(dump_with(tool, packs.back(), waits ? time_limit : "10"));
  }
  // diff reads each pack the same way, within the same limit (the hang, where
  // there is one); the first of the two is the one named
  const auto hang =
      std::find_if(faults.begin(), faults.end(), [](const auto& f) { return f.first == "hang"; });
  const std::size_t named = hang == faults.end() ? 0 : hang - faults.begin();
  commands.push_back(tool);
  commands.back().insert(
      commands.back().end(),
      {"diff", packs[named].string(), packs.front().string(), "--time-limit", time_limit});
  packs.push_back(packs[named]);
  expected.push_back(expected[named]);
  const std::vector<Outcome> outcomes = run_all(commands);
  expect_orderly(packs, outcomes);
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    EXPECT_EQ(outcomes[i].status, 2)
        << packs[i] << ", ended after " << outcomes[i].seconds << " s; standard output "
        << outcomes[i].out.size() << " bytes: " << outcomes[i].out.substr(0, 300);
    std::string says = expected[i];
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // the tool's own sanitizer runtime, inherited by the child, takes the fault
    // and ends the child with a status of its own; the key must still be named
    const std::string& err = outcomes[i].err;
    const std::size_t ended = err.find("the pack ended its reader with status ");
    if (says.starts_with("the pack crashed (SIG") && ended != std::string::npos) {
      says = err.substr(ended, err.size() - ended - 1);
      EXPECT_TRUE(says.ends_with(expected[i].substr(expected[i].find(" while ")))) << says;
    }
#endif
    EXPECT_EQ(outcomes[i].err, "packtool: " + packs[i].string() + ": " + says + "\n");
  }
}

TEST(DamagedPacks, AFaultyPackIsNamedWithTheKeyBeingRead) {
  // a short limit, so the hang costs a second
  expect_faults_named(
      {ZEVIK_PACKTOOL}, "1", fs::path(ZEVIK_FIXTURE_CRASH).parent_path().parent_path(), ".so",
      {{"crash", "the pack crashed (SIGSEGV) while GetTrMnuOpen was read"},
       {"hang", "the pack hung (no answer within 1 s) while GetTrMnuOpen was read"},
       // the start of a frame and no more: ended at the limit all the same
       {"stall", "the pack hung (no answer within 1 s) while GetTrMnuOpen was read"},
       {"exit", "the pack ended its reader early while the pack was loaded"},
       {"garbage", "the pack sent garbage (an unexpected frame) while GetTrMnuOpen was read"},
       // its pipe closed and the child running on: held to the limit all the same
       {"closepipe", "the pack hung (no answer within 1 s) while GetTrMnuOpen was read"}});
}

// What the pack itself says of its load failure is outside text: shown in the
// tables' notation, on one line, cut.
TEST(DamagedPacks, APacksOwnWordsAreShownInTheNotationOnOneLineAndCut) {
  const fs::path pack =
      fs::path(ZEVIK_FIXTURE_CRASH).parent_path().parent_path() / "message" / "Zevik11_ET.so";
  const Outcome r = support::run(dump_with({ZEVIK_PACKTOOL}, pack));
  EXPECT_EQ(r.status, 2);
  // 27 characters of the pack's own, then its x's up to 200, then the cut
  EXPECT_EQ(r.err, "packtool: cannot load " + pack.string() +
                       ": line one\\nline two\\r\\u001B[31mred\\u0007" + std::string(173, 'x') +
                       "...\n");
}

TEST(DamagedPacks, DumpOfDamagedCopiesOfTheLibraryAlwaysEndsWithAStatus) {
  const std::vector<fs::path> copies = damaged_copies(ZEVIK_LIBRARY, 400);
  std::vector<std::vector<std::string>> commands;
  // A few copies spin as they load (three of the sanitized build's) and are
  // ended at the limit, each spending all of it on a core: 1 s, not the 10 s
  // default, is ten times a sanitized child's whole read (0.05 s alone), and
  // a sound copy judged hung on a crowded machine is a status of 2 all the
  // same, which this test holds no less.
  for (const fs::path& copy : copies)
    commands.push_back(dump_with({ZEVIK_PACKTOOL}, copy, "1"));
  // four at a time, each keeping a core busy: the PROCESSORS CTest counts
  const std::map<int, int> statuses = expect_orderly(copies, run_all(commands, 4));
  report("400 damaged copies of the library", statuses);
  // the damage reaches the code too, not only the headers and texts; how often
  // depends on the build (the sanitizer builds' library is laid out otherwise)
  EXPECT_GT(statuses.count(2) ? statuses.at(2) : 0, 10);
}

// The processes whose command line holds `text`, by their pids.
std::vector<pid_t> processes_naming(const std::string& text) {
  std::vector<pid_t> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    if (support::read_file(entry.path() / "cmdline").find(text) != std::string::npos)
      found.push_back(static_cast<pid_t>(std::stol(name)));
  }
  return found;
}

// Whether each of `pids` ends; one that is still there far past any sound
// end is killed, so none is left behind.
bool all_end(const std::vector<pid_t>& pids) {
  bool all = true;
  for (const pid_t pid : pids)
    all = support::ends_within(pid, std::chrono::seconds(60)) && all;
  return all;
}

// The Windows tool under Wine, in the prefix ctest names: these cases run as
// the windows.packtool_damaged_dlls_* tests alone, which name Wine.
std::vector<std::string> wine_tool() {
  const char* wine = std::getenv("ZEVIK_WINE");
  EXPECT_TRUE(wine && *wine) << "ZEVIK_WINE names no Wine";
  EXPECT_TRUE(fs::exists(ZEVIK_PACKTOOL_EXE)) << ZEVIK_PACKTOOL_EXE << " is not built";
  if (!wine || !*wine || !fs::exists(ZEVIK_PACKTOOL_EXE))
    return {};
  return {wine, ZEVIK_PACKTOOL_EXE};
}

TEST(DamagedPacksUnderWine, AFaultyDllIsNamedWithTheKeyBeingRead) {
  std::vector<std::string> tool = wine_tool();
  if (tool.empty())
    return;
  // the flood is one byte more than the cap, then the pack waits: a cap raised
  // or not kept lets it run to its time limit, and its bytes read as garbage
  tool.insert(tool.begin(), {"env", "ZEVIK_FLOOD_BYTES=" + std::to_string(most_bytes() + 1)});
  // room for Wine to start the child, eight at a time
  expect_faults_named(
      tool, "5", ZEVIK_WINDOWS_FIXTURES, ".dll",
      {{"crash", "the pack crashed (an access violation, 0xC0000005) while GetTrMnuOpen was read"},
       {"hang", "the pack hung (no answer within 5 s) while GetTrMnuOpen was read"},
       {"stall", "the pack hung (no answer within 5 s) while GetTrMnuOpen was read"},
       // the pack's own filter and error mode do not bring up a debugger
       {"undo", "the pack crashed (an access violation, 0xC0000005) while GetTrMnuOpen was read"},
       {"flood", "the pack sent more than " + std::to_string(most_bytes()) +
                     " bytes, more than any pack holds, while GetTrMnuOpen was read"},
       // the code a running process reports, once the wait saw it end
       {"status259", "the pack ended its reader with status 259 while the pack was loaded"}});
}

// The tool's own streams are its own: a pack that writes into every handle it
// finds reaches none of them, so standard output holds the dump alone.
TEST(DamagedPacksUnderWine, APackWritesIntoNoStreamOfTheTools) {
  const std::vector<std::string> tool = wine_tool();
  if (tool.empty())
    return;
  const fs::path pack = fs::path(ZEVIK_WINDOWS_FIXTURES) / "handles" / "Zevik11_ET.dll";
  const Outcome r = support::run(dump_with(tool, pack), kBounded);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out, "key\tlength\ttext\nGetTrMnuFile\t4\tFail\nGetTrMnuOpen\t7\tAvamine\n");
  EXPECT_EQ(r.err.find("the pack was here"), std::string::npos) << r.err;
}

// A pack that takes WRITE_DAC on the tool's process, clears its DACL and ends
// it: Windows refuses the owner that right once the tool's guard is set, and
// the tool reads on. Wine grants an owner WRITE_DAC whatever the DACL says,
// so there the route stays open and the test says so.
TEST(DamagedPacksUnderWine, APackCannotTakeTheToolsProcess) {
  const std::vector<std::string> tool = wine_tool();
  if (tool.empty())
    return;
  const fs::path pack = fs::path(ZEVIK_WINDOWS_FIXTURES) / "writedac" / "Zevik11_ET.dll";
  const Outcome r = support::run(dump_with(tool, pack), kBounded);
  if (r.status == 0 && r.out.empty())
    GTEST_SKIP() << "under Wine, which grants the owner WRITE_DAC whatever the DACL says, the "
                    "pack ended the tool with status 0; Windows refuses it";
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out, "key\tlength\ttext\nGetTrMnuFile\t4\tFail\nGetTrMnuOpen\t7\tAvamine\n");
}

// Under Wine, as natively: what a DLL starts as it is loaded (a process that
// appends to a file every 50 ms) ends with the tool, whether the pack is read
// to its end or hangs; and a DLL that ends its parent does not end the tool,
// whose status it would choose. A row each, so that the hang's 10 s runs
// beside the others.
struct StartedCase {
  const char* fault;
  int status;
  std::string last_line; // of standard error
  bool beats;
};

class DamagedPacksUnderWineStarts : public testing::TestWithParam<StartedCase> {};

TEST_P(DamagedPacksUnderWineStarts, WhatADllStartsEndsWithTheToolAndItCannotEndIt) {
  const std::vector<std::string> tool = wine_tool();
  if (tool.empty())
    return;
  const StartedCase& c = GetParam();
  const fs::path beat = scratch() / (std::string(c.fault) + "_beat");
  fs::remove(beat);
  std::string windows_beat = "Z:" + beat.string();
  std::replace(windows_beat.begin(), windows_beat.end(), '/', '\\');
  std::vector<std::string> command = {"env", "ZEVIK_BEAT_FILE=" + windows_beat};
  const fs::path pack = fs::path(ZEVIK_WINDOWS_FIXTURES) / c.fault / "Zevik11_ET.dll";
  // the limit must hold Wine's start of the child and of the process it
  // starts, which the fixture waits for, however long, before it is read on
  for (const std::string& part : dump_with(tool, pack, "10"))
    command.push_back(part);
  const Outcome r = support::run(command, kBounded);
  EXPECT_EQ(r.status, c.status) << r.err;
  EXPECT_TRUE(r.err.ends_with(": " + c.last_line + "\n")) << r.err;
  EXPECT_FALSE(shows_a_debugger(r.err)) << r.err;
  const auto beats = [&] {
    std::error_code none;
    const auto size = fs::file_size(beat, none);
    return none ? 0 : size;
  };
  // what the pack started, found by its command line, which names the beat
  // file: it must end, however long a busy machine takes to end it
  EXPECT_TRUE(all_end(processes_naming(windows_beat)))
      << "what the pack started outlived packtool.exe";
  if (c.beats) {
    EXPECT_GT(beats(), 0u) << "the fixture started nothing";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Fault, DamagedPacksUnderWineStarts,
    testing::Values(StartedCase{"spawn", 1, "lacks 944 keys of the catalogue", true},
                    StartedCase{"spawnhang", 2,
                                "the pack hung (no answer within 10 s) while GetTrMnuOpen was read",
                                true},
                    StartedCase{"killparent", 1, "lacks 944 keys of the catalogue", false}),
    [](const testing::TestParamInfo<StartedCase>& info) { return std::string(info.param.fault); });

TEST(DamagedPacksUnderWine, DumpOfDamagedCopiesOfTheDllAlwaysEndsWithAStatus) {
  const std::vector<std::string> tool = wine_tool();
  if (tool.empty())
    return;
  const std::vector<fs::path> copies = damaged_copies(ZEVIK_DLL, 60);
  std::vector<std::vector<std::string>> commands;
  for (const fs::path& copy : copies)
    commands.push_back(dump_with(tool, copy));
  const std::map<int, int> statuses = expect_orderly(copies, run_all(commands));
  report("60 damaged copies of the DLL", statuses);
  EXPECT_GT(statuses.count(2) ? statuses.at(2) : 0, 6);
}

} // namespace
