// packtool review's page as a browser shows it: headless Chromium loads it
// with a probe that reads back, once the page has loaded, each text under its
// key, where it stands and what the page fetched; a second run takes the
// screenshot. Where there is no chromium the browser tests skip.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "lib/catalogue/sources.h"
#include "lib/packs/library.h"
#include "lib/text/notation.h"
#include "lib/text/utf.h"
#include "lib/verdict/verdict.h"
#include "tests/support/files.h"
#include "tests/support/run.h"
#include "tests/support/source_tree.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Splits PATH at its colons and returns the first folder's chromium that exists, taking /usr/bin
// where PATH is not set. The empty path means that none was found, which is what NEED_CHROMIUM
// tests for.
fs::path chromium() {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin";
  // The last folder has no colon after it, so npos is cut down to the string's size. With "/a:/b"
  // the pieces run from 0 to 2 and from 3 to 5; start then becomes 6, which is past the size of 5,
  // and the loop ends.
  for (std::size_t start = 0; start <= folders.size();) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    const fs::path candidate = fs::path(folders.substr(start, end - start)) / "chromium";
    // An empty piece of PATH, as in "/a::/b", gives the bare name "chromium", which has no parent
    // path. Skipping it keeps the working folder from being searched.
    if (!candidate.parent_path().empty() && fs::exists(candidate))
      return candidate;
    start = end + 1;
  }
  return {};
}

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so from a helper
// function it would leave the helper only and the test would run on without a browser.
#define NEED_CHROMIUM()                                                                            \
  if (chromium().empty()) {                                                                        \
    std::printf("skipped: no chromium\n");                                                         \
    GTEST_SKIP() << "skipped: no chromium";                                                        \
  }

// Read once the page has loaded, into an element after the body; its JSON
// keeps to printable ASCII without markup, so the dump carries it as it is.
constexpr const char* kProbe = R"js(<script>
window.addEventListener('load', function () {
  var rows = [];
  document.querySelectorAll('[data-key]').forEach(function (e) {
    var row = e.closest('.row');
    var under = row && row.parentElement ? row.parentElement.closest('li.submenu') : null;
    var own = e.closest('li.submenu');
    var shown = row ? row.querySelector('.shown') : null;
    var was = row ? row.querySelector('.was') : null;
    rows.push({key: e.dataset.key, text: e.textContent,
      under: under ? under.dataset.caption : '', own: own ? own.dataset.caption : '',
      changed: row ? row.classList.contains('changed') : false,
      was: was ? was.textContent : null,
      findings: row ? Array.from(row.querySelectorAll('.finding')).map(function (f) { return f.textContent; }) : [],
      rules: row ? Array.from(row.querySelectorAll('.finding')).map(function (f) { return f.dataset.rule; }) : [],
      shown: shown ? shown.innerText : null,
      breaks: shown ? shown.querySelectorAll('br').length : 0,
      args: shown ? Array.from(shown.querySelectorAll('.arg')).map(function (a) { return a.textContent; }) : []});
  });
  var bar = document.getElementById('menubar');
  var out = {rows: rows, title: document.title,
    resources: performance.getEntriesByType('resource').map(function (r) { return r.name; }),
    elements: Array.from(document.body.querySelectorAll('*')).filter(function (e) {
      return !e.closest('.finding'); }).map(function (e) { return e.tagName; }).join(' '),
    bar: bar ? {scroll: bar.scrollWidth, client: bar.clientWidth} : null,
    page: {scroll: document.documentElement.scrollWidth, width: window.innerWidth}};
  var pre = document.createElement('pre');
  pre.id = 'probe';
  pre.textContent = JSON.stringify(out).replace(/[^\x20-\x7e]|[<>&]/g, function (c) {
    return '\\u' + ('000' + c.charCodeAt(0).toString(16)).slice(-4); });
  document.documentElement.appendChild(pre);
});
</script>)js";

// What one load of a page left behind. The probe stays JSON null where browse found none in the
// dump.
struct Browsed {
  json probe;
  std::vector<std::string> console; // what the page said on the console
};

// The part of the command line that the probe run and the screenshot run share; the caller appends
// the mode and then the page's address. Logging to stderr is what lets console_lines see the
// page's messages, and the window of 1280 by 800 is the size that commonest_share expects of the
// picture.
std::vector<std::string> browser(const fs::path& profile) {
  std::vector<std::string> command = {chromium().string(),
                                      "--headless",
                                      "--disable-gpu",
                                      "--no-first-run",
                                      "--disable-background-networking",
                                      "--disable-component-update",
                                      "--disable-sync",
                                      "--user-data-dir=" + profile.string(),
                                      "--window-size=1280,800",
                                      "--enable-logging=stderr",
                                      "--v=0"};
  if (geteuid() == 0)
    command.push_back("--no-sandbox"); // the sandbox refuses to start as root
  return command;
}

// Chromium logs a page's console message with CONSOLE and the line number in the prefix, as in
// "INFO:CONSOLE(12)". The mark picks those lines out of whatever else the browser writes to
// stderr.
std::vector<std::string> console_lines(const std::string& err) {
  std::vector<std::string> said;
  for (const std::string& line : support::lines_of(err))
    if (line.find(":CONSOLE") != std::string::npos)
      said.push_back(line);
  return said;
}

// The page at `page` loaded with the probe; the test fails if the browser
// does not end or leaves no probe.
Browsed browse(const fs::path& page, const std::string& name) {
  // The probe goes into a copy, and the page at its own path stays as packtool wrote it. Placed
  // straight after the charset, the script registers its load listener before the body is parsed,
  // and the charset declaration still comes first.
  std::string html = support::read_file(page);
  const std::string charset = "<meta charset=\"utf-8\">";
  const std::size_t at = html.find(charset);
  // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and so
  // compile only in functions that return void. Without the charset the page is still loaded, but
  // no probe is in it and the check on the dump fails too.
  EXPECT_NE(at, std::string::npos) << page << " declares no charset";
  if (at != std::string::npos)
    html.insert(at + charset.size(), kProbe);
  const fs::path folder = support::fresh_folder("browser_" + name);
  const fs::path probed = folder / "probed.html";
  support::write_file(probed, html);
  std::vector<std::string> command = browser(folder / "profile");
  // The DOM is printed as it stands after loading, not as the file was, so the element that the
  // probe's load handler appends is in the output.
  command.push_back("--dump-dom");
  command.push_back("file://" + probed.string());
  support::Options options;
  options.deadline = std::chrono::seconds(120);
  const support::Outcome run = support::run(command, options);
  EXPECT_EQ(run.status, 0) << run.err;
  Browsed browsed;
  browsed.console = console_lines(run.err);
  // The script builds this element through createElement and never spells the tag out, so the
  // search finds the element itself and not the script's source, which the dump also holds.
  const std::string open = "<pre id=\"probe\">";
  const std::size_t from = run.out.find(open), to = run.out.find("</pre>", from);
  if (from == std::string::npos || to == std::string::npos) {
    ADD_FAILURE() << "the probe left nothing in the page; the browser said:\n" << run.err;
    return browsed;
  }
  browsed.probe = json::parse(run.out.substr(from + open.size(), to - from - open.size()));
  return browsed;
}

// The rows the probe read, by key.
std::map<std::string, std::vector<json>> by_key(const Browsed& b) {
  // Each key holds a list, so a key that stands on the page twice shows as two rows instead of one
  // overwriting the other.
  std::map<std::string, std::vector<json>> rows;
  for (const json& row : b.probe["rows"])
    rows[row["key"].get<std::string>()].push_back(row);
  return rows;
}

// Makes a text readable in a failure message by way of UTF-16, the form in_quotes takes. Bytes
// that are no UTF-8 get a fixed note instead of failing the conversion.
std::string quoted(const std::string& utf8) {
  const auto units = text::utf16(utf8);
  return units ? text::in_quotes(*units) : "(not UTF-8)";
}

// Runs packtool in cwd with the arguments as they are. The subcommand has to be among them, which
// is how the planted test can run check through here as well.
support::Outcome review(const std::vector<std::string>& args, const fs::path& cwd) {
  support::Options options;
  options.cwd = cwd;
  return support::packtool(args, options);
}

// Runs "packtool review" with the arguments given and -o, and returns where the page should be.
// Empty args name no pack, so cwd then decides which tree is shown. A failed run is recorded but
// does not stop the caller, which gets the path all the same.
fs::path page_of(const std::vector<std::string>& args, const fs::path& cwd,
                 const std::string& name) {
  const fs::path page = support::fresh_folder("page_" + name) / "review.html";
  std::vector<std::string> all = {"review"};
  all.insert(all.end(), args.begin(), args.end());
  all.insert(all.end(), {"-o", page.string()});
  const support::Outcome made = review(all, cwd);
  EXPECT_EQ(made.status, 0) << made.err;
  return page;
}

void expect_quiet(const Browsed& b) {
  for (const std::string& line : b.console)
    ADD_FAILURE() << "the page said on the console: " << line;
  // The browser lists the document itself as a navigation and not as a resource. A page that
  // carries its styles and scripts within itself therefore leaves this list empty.
  EXPECT_EQ(b.probe["resources"], json::array()) << "the page fetched something";
}

void expect_bar_fits(const Browsed& b) {
  // The probe writes null where no element has the id menubar. The ASSERT leaves this helper only;
  // the test that called it goes on.
  ASSERT_TRUE(b.probe["bar"].is_object()) << "the page has no menu bar";
  // An element whose content is wider than its box has a scrollWidth above its clientWidth, so
  // equal widths still fit.
  EXPECT_LE(b.probe["bar"]["scroll"], b.probe["bar"]["client"]) << "the menu bar overflows";
  EXPECT_LE(b.probe["page"]["scroll"], b.probe["page"]["width"]) << "the page is wider than 1280";
}

// How many arguments the host fills in `text`: each conversion but %%.
std::size_t conversions(const std::string& text) {
  // The %% alternative takes an escaped percent sign whole; without it "%%d" would be counted for
  // its "%d". "%d of %s, 50%%" matches three times and counts 2. A space is a flag, so "50% done"
  // counts its "% d", as printf would read it.
  static const std::regex conversion("%%|%[-+ #0]*[0-9]*(\\.[0-9]+)?[lh]*[sdiufxXcSFge]");
  std::size_t n = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), conversion);
       it != std::sregex_iterator(); ++it)
    n += it->str() != "%%";
  return n;
}

// Whether a screenshot is more than one colour: the share of its commonest
// pixel, 1 for a blank page.
double commonest_share(const fs::path& png) {
  // The simplified libpng interface wants the structure zeroed and its version set before the
  // first call. A file that cannot be read gives 1, the same as a blank page, so the caller's
  // limit fails for it too.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, png.c_str()))
    return 1;
  // The format has to be set before PNG_IMAGE_SIZE is used, since the buffer's size follows from
  // it: three bytes for each pixel, with no alpha.
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
    return 1;
  std::map<std::uint32_t, std::size_t> count;
  std::size_t most = 0;
  // Each pixel becomes one number, so red 255, green 128, blue 0 counts under 0xFF8000. The
  // highest count is kept along the way, which saves a second pass over the map.
  for (std::size_t i = 0; i + 2 < pixels.size(); i += 3)
    most = std::max(most, ++count[pixels[i] << 16 | pixels[i + 1] << 8 | pixels[i + 2]]);
  EXPECT_EQ(image.width, 1280u);
  EXPECT_EQ(image.height, 800u);
  // A picture of 1280 by 800 has 1024000 pixels; if 921600 of them are one colour the share is
  // 0.9, which the tree test no longer accepts.
  return double(most) / (pixels.size() / 3);
}

// The whole tree's page: quiet, every text once under its key, the menus'
// shape, the messages filled, and a screenshot that shows it.
TEST(Review, TreePageInABrowser) {
  NEED_CHROMIUM();
  const fs::path page = page_of({}, ZEVIK_SOURCE_DIR, "tree");
  const Browsed b = browse(page, "tree");
  expect_quiet(b);
  expect_bar_fits(b);

  const auto rows = by_key(b);
  // The expected texts are read from the same folder the page was made from, so the comparison is
  // with the tables as they stand on disk and not with the catalogue compiled into the test.
  const catalogue::Sources sources = catalogue::read_sources(ZEVIK_SOURCE_DIR);
  // The loop below finds entries that are missing or doubled but never looks for a row under a key
  // the tables lack. The equal totals rule that out.
  EXPECT_EQ(b.probe["rows"].size(), sources.entries.size());
  std::size_t broken = 0, filled = 0;
  for (const catalogue::SourceEntry& e : sources.entries) {
    const auto row = rows.find(e.key);
    const std::string where = e.key + " (" + e.file + ":" + std::to_string(e.line) + ")";
    if (row == rows.end() || row->second.size() != 1) {
      ADD_FAILURE() << where << " stands under its key "
                    << (row == rows.end() ? 0 : row->second.size()) << " times, not once";
      continue;
    }
    const json& r = row->second.front();
    const std::string shown = r["text"];
    EXPECT_EQ(shown, text::utf8(e.text)) << where << ": the page shows " << quoted(shown)
                                         << ", the table has " << text::in_quotes(e.text);
    // The probe gives null where a row has no element of class shown. For such rows only the text
    // as written is compared.
    if (!r["shown"].is_null()) {
      // as the host shows it: \r a line break, every argument filled
      const std::string table = text::utf8(e.text);
      // Counted in the table's own text, so "A\rB" calls for exactly one br element in the shown
      // form. A break too many fails just as one too few does.
      const std::size_t breaks = std::count(e.text.begin(), e.text.end(), u'\r');
      broken += breaks > 0;
      filled += conversions(table) > 0;
      EXPECT_EQ(r["breaks"].get<std::size_t>(), breaks)
          << where << ": each \\r is no line break in " << quoted(r["shown"]);
      EXPECT_EQ(r["args"].size(), conversions(table))
          << where << ": not every argument filled in " << quoted(r["shown"]);
      // This is the one conversion whose filled value is checked; for the others the number of
      // arguments is enough.
      if (table.find("%.2f") != std::string::npos) {
        EXPECT_NE(std::find(r["args"].begin(), r["args"].end(), "0.50"), r["args"].end())
            << where << ": %.2f is not filled with 0.50";
      }
    }
    // The page has to be made from a tree without findings. A table edited so that it breaks a
    // rule fails here, under the key concerned.
    EXPECT_TRUE(r["findings"].empty()) << where << ": a finding in a clean tree";
    // a sub-menu's items inside its caption's element
    EXPECT_EQ(r["under"], e.caption) << where << " stands outside the sub-menu it completes";
    if (e.kind == catalogue::Kind::SubmenuCaption) {
      EXPECT_EQ(r["own"], e.key) << where << " is no sub-menu's caption on the page";
    }
  }

  // The checks on line breaks and arguments run only for rows that have a shown form. These two
  // counts make sure that they ran on something, since a page without such rows would otherwise
  // pass.
  EXPECT_GT(broken, 0u) << "no text with \\r was shown as the host shows it";
  EXPECT_GT(filled, 0u) << "no text with arguments was shown as the host shows it";

  // the screenshot, kept for the guide
  const fs::path folder = support::fresh_folder("review_shot");
  const fs::path shot = fs::path(ZEVIK_BINARY_DIR) / "review.png";
  // A second run on the page itself and not on the probed copy, whose appended element would be in
  // the picture. It gets a profile of its own.
  std::vector<std::string> command = browser(folder / "profile");
  command.insert(command.end(),
                 {"--hide-scrollbars", "--screenshot=" + shot.string(), "file://" + page.string()});
  support::Options options;
  options.deadline = std::chrono::seconds(120);
  const support::Outcome taken = support::run(command, options);
  ASSERT_EQ(taken.status, 0) << taken.err;
  EXPECT_LT(commonest_share(shot), 0.9) << shot << " is blank";
}

// The line of `key` in the tree's tables, edited by `edit`.
void edit_line(const SourceTree& tree, const std::string& key,
               const std::function<std::string(std::string)>& edit) {
  // The entry is looked up anew on each call, so the file and line are those of the tree as
  // earlier edits left it.
  const catalogue::SourceEntry e = tree.source(key);
  std::vector<std::string> lines = support::lines_of(tree.read(e.file));
  // Lines are counted from 1, hence the index below of line minus 1. The ASSERT leaves this helper
  // only, with the table unchanged.
  ASSERT_LE(std::size_t(e.line), lines.size()) << key;
  lines[e.line - 1] = edit(lines[e.line - 1]);
  // The table is put together again with a LF after each line, the last one included. The number
  // of lines stays the same, so the entries below keep their positions.
  std::string table;
  for (const std::string& line : lines)
    table += line + '\n';
  tree.write(e.file, table);
}

// In a copy of the tree, a sub-menu the tables name stands with its items
// inside its caption's element, and a finding is marked at its text, with its
// line, and at no other.
TEST(Review, PlantedSubmenuAndFindingStandWhereTheTablesSay) {
  NEED_CHROMIUM();
  const SourceTree tree("review_planted");
  const char* const kCaption = "GetTrMnuPurge";
  const char* const kItems[] = {"GetTrMnuPurgeHistory", "GetTrMnuPurgeClipboard",
                                "GetTrMnuPurgePattern"};
  // Gives an edit that swaps the kind: ", Item, " is 8 characters, and the first one in the line
  // becomes ", SubmenuCaption, ". A line of another kind is left alone. The inner lambda holds its
  // own copy of the name, because it is called after the outer one has returned.
  const auto kind = [](const std::string& to) {
    return [to](std::string line) {
      const std::size_t at = line.find(", Item, ");
      if (at != std::string::npos)
        line.replace(at, 8, std::string(", ") + to + ", ");
      return line;
    };
  };
  edit_line(tree, kCaption, kind("SubmenuCaption"));
  for (const char* item : kItems)
    edit_line(tree, item, [](std::string line) {
      // the item may name its caption already; then the line stays as it is
      const std::size_t end = line.rfind(')');
      // The caption becomes the last field, before the closing parenthesis: a line ending in "x")
      // then ends in "x", GetTrMnuPurge).
      if (end != std::string::npos && line.find(", GetTrMnuPurge)") == std::string::npos)
        line.insert(end, std::string(", GetTrMnuPurge"));
      return line;
    });
  // Read before the edit, for the position the finding should name. The edit changes the line's
  // text but not its place.
  const catalogue::SourceEntry planted = tree.source("GetTrMnuNew");
  edit_line(tree, "GetTrMnuNew", [](std::string line) {
    // The key stands without quotes, so the first quote followed by a comma closes the text. The
    // space goes in before it: u"Uus" becomes u"Uus ", whose trailing space is the finding to be
    // marked.
    const std::size_t end = line.find("\", ");
    if (end != std::string::npos)
      line.insert(end, 1, ' ');
    return line;
  });
  // Its output serves only to explain a failure below; its status is not tested.
  const support::Outcome checked = review({"check"}, tree.root());
  const Browsed b = browse(page_of({}, tree.root(), "planted"), "planted");
  expect_quiet(b);
  const auto rows = by_key(b);
  ASSERT_EQ(rows.count(kCaption), 1u);
  EXPECT_EQ(rows.at(kCaption).front()["own"], kCaption);
  for (const char* item : kItems) {
    ASSERT_EQ(rows.count(item), 1u) << item;
    EXPECT_EQ(rows.at(item).front()["under"], kCaption)
        << item << " stands outside the sub-menu of " << kCaption;
  }

  const std::string line = planted.file + ":" + std::to_string(planted.line) + ": ";
  // Inside the loop, rows is the list of one key's rows and hides the map of the same name, which
  // the range after the colon still means.
  for (const auto& [key, rows] : rows) {
    const json& findings = rows.front()["findings"];
    if (key != "GetTrMnuNew") {
      EXPECT_TRUE(findings.empty())
          << key << " is marked with " << findings.dump() << "\ncheck says:\n"
          << checked.out;
      continue;
    }
    ASSERT_FALSE(findings.empty()) << "the planted finding is not marked at GetTrMnuNew";
    // Searching backwards from position 0 can match only at 0, so this asks whether the finding
    // starts with the file and line.
    EXPECT_EQ(findings.front().get<std::string>().rfind(line, 0), 0u)
        << findings.front() << " does not start with " << line;
    // with the rule check finds broken
    std::vector<std::string> broken;
    // The planted text is the tree's single fault, so all that check_tree finds belongs to this
    // key. The page has to name the same rules, in the same order and number.
    for (const catalogue::Finding& f : verdict::check_tree(tree.root()).findings)
      broken.emplace_back(catalogue::rule_name(f.rule));
    EXPECT_EQ(rows.front()["rules"], json(broken));
  }
}

// --against marks each text that differs from the older pack, and no other,
// with the old text beside it.
TEST(Review, AgainstMarksExactlyTheChangedTexts) {
  NEED_CHROMIUM();
  const Browsed b = browse(
      page_of({ZEVIK_FIXTURE_NEW, "--against", ZEVIK_FIXTURE_OLD}, support::scratch(), "against"),
      "against");
  expect_quiet(b);
  // Both packs are also opened here directly, so what counts as changed is worked out apart from
  // the packtool run that made the page.
  const packs::Library old_pack(ZEVIK_FIXTURE_OLD, std::chrono::seconds(30));
  const packs::Library new_pack(ZEVIK_FIXTURE_NEW, std::chrono::seconds(30));
  const auto rows = by_key(b);
  std::size_t changed = 0;
  for (const catalogue::Entry& e : catalogue::compiled()) {
    const std::string key(e.key);
    const auto was = old_pack.text(key), is = new_pack.text(key);
    ASSERT_EQ(rows.count(key), 1u) << key;
    const json& row = rows.at(key).front();
    // These are optionals, so a key that just one of the packs has counts as changed too. The old
    // text is compared only where both packs have one.
    EXPECT_EQ(row["changed"].get<bool>(), was != is) << key;
    changed += was != is;
    if (was && is && *was != *is) {
      EXPECT_EQ(row["was"], text::utf8(*was)) << key << ": not the old text beside it";
    }
  }
  // Two fixtures with the same texts would pass every check above without a single mark on the
  // page.
  EXPECT_GT(changed, 0u) << "the fixtures differ in no text";
}

// A pack's markup, script, references and controls show as written and
// change nothing else: its page has the elements a tame pack's has.
TEST(Review, HostilePackChangesNothingButWhatItShows) {
  NEED_CHROMIUM();
  const Browsed hostile =
      browse(page_of({ZEVIK_FIXTURE_HOSTILE}, support::scratch(), "hostile"), "hostile");
  const Browsed tame = browse(page_of({ZEVIK_FIXTURE_TAME}, support::scratch(), "tame"), "tame");
  expect_quiet(hostile);
  expect_bar_fits(hostile);
  // The probe lists the tags in document order and leaves out what stands inside a finding, so the
  // two packs may differ in their findings. A text whose markup came alive would add a tag, such
  // as B, to one list only.
  EXPECT_EQ(hostile.probe["elements"], tame.probe["elements"])
      << "the hostile texts changed the page's elements";
  const packs::Library pack(ZEVIK_FIXTURE_HOSTILE, std::chrono::seconds(30));
  const auto rows = by_key(hostile);
  std::size_t read = 0;
  for (const catalogue::Entry& e : catalogue::compiled()) {
    const std::string key(e.key);
    ASSERT_EQ(rows.count(key), 1u) << key << " not once on the page";
    const std::string shown = rows.at(key).front()["text"];
    // A key that the pack does not answer is expected on the page with an empty text.
    const std::string expected = text::utf8(pack.text(key).value_or(u""));
    EXPECT_EQ(shown, expected) << key << ": the page shows " << quoted(shown) << ", the pack has "
                               << quoted(expected);
    read += pack.text(key).has_value();
  }
  // The number of catalogue keys the fixture answers. It changes when the fixture gains or loses a
  // text, and it shows that the comparisons above were not all between empty strings.
  EXPECT_EQ(read, 9u);
  // the pack's version in the title, as written, and no script that set it
  EXPECT_EQ(hostile.probe["title"],
            "Zevik11_ET " + text::utf8(*pack.text("GetTrVersion")) +
                " as the host shows it: " + fs::path(ZEVIK_FIXTURE_HOSTILE).filename().string());
}

// The page is made again byte for byte, and the build's is the tree's.
TEST(Review, PageIsTheSameBytesEachTime) {
  // The two pages are written to different folders, so an output path that found its way into the
  // page would make them differ.
  const std::string once = support::read_file(page_of({}, ZEVIK_SOURCE_DIR, "once"));
  const std::string again = support::read_file(page_of({}, ZEVIK_SOURCE_DIR, "again"));
  ASSERT_FALSE(once.empty());
  // Compared inside EXPECT_TRUE so that a failure prints one sentence and not two whole pages. The
  // check for an empty page comes first, because two empty files would be equal as well.
  EXPECT_TRUE(once == again) << "two pages of the same tree differ";
  EXPECT_TRUE(once == support::read_file(fs::path(ZEVIK_BINARY_DIR) / "review.html"))
      << "build/review.html is not the tree's page";
  // the tools zip's page, where the cross build made one
  const fs::path release = fs::path(ZEVIK_DLL).parent_path() / "review.html";
  // This page is there only after a cross build, so its absence is no failure.
  if (fs::exists(release)) {
    EXPECT_TRUE(once == support::read_file(release)) << release << " is not the tree's page";
  }
  // Called through review and not page_of, which would add -o; without that option the page goes
  // to standard output.
  const support::Outcome out = review({"review"}, ZEVIK_SOURCE_DIR);
  EXPECT_TRUE(out.out == once) << "standard output holds another page than -o writes";
}

// Wrong input is one line and status 2, with nothing written.
TEST(Review, WrongInputIsOneLine) {
  const fs::path folder = support::fresh_folder("review_wrong");
  // An empty string in says is found in any output, so for those two cases only the status, the
  // empty standard output and the single line are checked.
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"review", (folder / "none.so").string()}, "no such file"},
      {{"review", ZEVIK_LIBRARY, "--against", (folder / "none.so").string()}, "no such file"},
      {{"review", ZEVIK_FIXTURE_CRASH}, ""},
      {{"review", ZEVIK_LIBRARY, "-o", (folder / "no/such/folder/page.html").string()}, ""},
  };
  for (const auto& c : cases) {
    const support::Outcome out = review(c.args, folder);
    EXPECT_EQ(out.status, 2) << c.args.back() << ": " << out.err;
    EXPECT_EQ(out.out, "") << c.args.back();
    EXPECT_EQ(support::lines_of(out.err).size(), 1u) << out.err;
    EXPECT_NE(out.err.find(c.says), std::string::npos) << out.err;
  }
  // The commands ran with this folder as their working folder, so a page written under its bare
  // file name, when the folders named did not exist, would turn up here.
  EXPECT_FALSE(fs::exists(folder / "page.html"));
}

} // namespace
