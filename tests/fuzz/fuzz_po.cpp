// Any bytes as a PO file for packtool import, planned against the pack's
// own sources read once: refused in one line, or a plan whose tables hold
// exactly the translations libgettextpo decoded, whole.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/catalogue/finding.h"
#include "lib/catalogue/sources.h"
#include "lib/po/gettext.h"
#include "lib/po/po.h"
#include "lib/po/positions.h"
#include "lib/po/reading.h"
#include "lib/po/tree.h"
#include "lib/text/utf.h"

namespace {

const po::Tree* tree = nullptr;

void require(bool holds) {
  if (!holds)
    __builtin_trap();
}

std::u16string utf16_of(std::string_view s) {
  std::u16string units;
  while (!s.empty()) {
    const std::optional<text::Decoded> d = text::decode_utf8(s);
    require(d && d->c <= 0xFFFF);
    units += static_cast<char16_t>(d->c);
    s.remove_prefix(d->size);
  }
  return units;
}

// What the PO file says of each key it translates, read without the import:
// libgettextpo's msgstr, and the lexer's, which a NUL does not cut.
struct Said {
  std::string decoded, whole;
};
std::map<std::string, Said> said_in(std::string_view bytes) {
  bytes = text::without_bom(bytes);
  const po::PoFile file = po::read_po(bytes, "fuzzed.po");
  const std::optional<std::vector<po::Scanned>> scanned = po::scan(bytes);
  require(scanned.has_value());
  std::map<std::string, Said> said;
  po_message_iterator_t it = po_message_iterator(file.get(), nullptr);
  std::size_t i = 0;
  for (po_message_t m; (m = po_next_message(it)); ++i) {
    require(i < scanned->size());
    if (const char* key = po_message_msgctxt(m); key && !po_message_is_obsolete(m))
      said[key] = {po_message_msgstr(m), (*scanned)[i].str};
  }
  po_message_iterator_free(it);
  return said;
}

// The lexer alone, as the Windows tool reads a PO file, takes only what
// libgettextpo reads the same, entry for entry.
void lexer_held_to_gettext(std::string_view bytes) {
  std::vector<po::PoEntry> alone, both;
  try {
    alone = po::lexed_entries(bytes, "fuzzed.po");
  } catch (const catalogue::BadInput&) {
    return;
  }
  try {
    both = po::read_entries(bytes, "fuzzed.po");
  } catch (const catalogue::BadInput&) {
    require(false);
  }
  require(alone.size() == both.size());
  for (std::size_t i = 0; i < alone.size(); ++i) {
    const po::PoEntry &a = alone[i], &b = both[i];
    require(a.line == b.line && a.msgid_line == b.msgid_line && a.msgstr_line == b.msgstr_line &&
            a.key == b.key && a.msgid == b.msgid && a.msgstr == b.msgstr && a.fuzzy == b.fuzzy &&
            a.plural == b.plural);
  }
}

} // namespace

// libgettextpo keeps a few bytes of what it reads for good (58 bytes in two
// allocations for a file of three entries); they are the library's, not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libgettextpo.so\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Flags of this target's own, unless given: libgettextpo's lost bytes
  // would start a leak scan after nearly every input (the scan at exit still
  // runs, with them suppressed), and what the readers take apart lies in a
  // few entries, not in a whole exported catalogue.
  static char no_leak_scans[] = "-detect_leaks=0", small_inputs[] = "-max_len=4096";
  static std::vector<char*> args((*argv), (*argv) + *argc);
  for (char* flag : {no_leak_scans, small_inputs}) {
    const std::size_t name = std::strchr(flag, '=') - flag + 1;
    bool given = false;
    for (int i = 1; i < *argc; ++i)
      given = given || std::strncmp((*argv)[i], flag, name) == 0;
    if (!given)
      args.insert(args.begin() + 1, flag);
  }
  *argc = static_cast<int>(args.size());
  args.push_back(nullptr);
  *argv = args.data();
  // nothing is written, so the sources themselves serve
  tree = new po::Tree(ZEVIK_SOURCE_DIR);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  lexer_held_to_gettext(bytes);
  std::optional<po::Plan> plan;
  try {
    plan = po::plan_import(*tree, bytes, "fuzzed.po");
  } catch (const catalogue::BadInput& e) {
    const std::string_view why = e.what();
    require(!why.empty() && why.find('\n') == why.npos);
    return 0;
  }
  for (const catalogue::Finding& f : plan->result.findings) {
    const std::string line = catalogue::finding_line(f);
    require(!line.empty() && line.find('\n') == line.npos);
  }
  if (!plan->result.findings.empty())
    return 0;
  // every text the new tables change is the PO file's translation of its key, whole
  const std::map<std::string, Said> said = said_in(bytes);
  std::size_t changed = 0;
  for (const auto& [name, table] : plan->rewritten) {
    const catalogue::Sources now = catalogue::parse_table(tree->root, name, table);
    require(now.problems.empty());
    for (const catalogue::SourceEntry& e : now.entries) {
      const catalogue::SourceEntry* was = tree->entry(e.key);
      require(was != nullptr);
      if (e.file != name || e.text == was->text)
        continue;
      ++changed;
      const auto s = said.find(e.key);
      require(s != said.end() && s->second.decoded == s->second.whole &&
              e.text == utf16_of(s->second.decoded));
    }
  }
  require(changed == plan->result.changed);
  return 0;
}
