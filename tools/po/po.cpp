#include "tools/po/po.h"

#include <fcntl.h>
#include <gettext-po.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <tuple>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "tools/conventions/catalogue_sources.h"
#include "tools/conventions/host_keys.h"
#include "tools/packtool/library.h"
#include "tools/packtool/text_notation.h"

namespace po {
namespace {

namespace fs = std::filesystem;
using packtool::BadInput;

// Far beyond any table or PO file of the pack; a larger file is wrong input.
constexpr std::uintmax_t kMaxFileSize = 64 << 20;

struct Call {
  std::string_view key, arguments;
};
constexpr Call kHostCalls[] = {
#define CALL(key, arguments) {#key, arguments},
#include "tools/conventions/host_contract.def"
#undef CALL
};

std::string shown_path(const fs::path& path) {
  const std::u8string s = path.u8string();
  return std::string(s.begin(), s.end());
}

std::string read_file(const fs::path& path, const std::string& shown) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  if (error || !fs::is_regular_file(path, error))
    throw BadInput("cannot read " + shown + ": no such file");
  if (size > kMaxFileSize)
    throw BadInput(shown + " is too large to be a catalogue file");
  std::ifstream in(path, std::ios::binary);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
    throw BadInput("cannot read " + shown);
  return bytes;
}

// A translation as a text of the pack; empty `why` on success. A text holds
// UTF-16 code units of the Basic Multilingual Plane only.
std::u16string text_of(std::string_view s, std::string& why) {
  std::u16string text;
  for (std::size_t i = 0; i < s.size();) {
    const auto lead = static_cast<unsigned char>(s[i++]);
    int more = lead < 0x80                   ? 0
               : lead >= 0xC2 && lead < 0xE0 ? 1
               : lead >= 0xE0 && lead < 0xF0 ? 2
               : lead >= 0xF0 && lead < 0xF5 ? 3
                                             : -1;
    if (more < 0) {
      why = "the translation is not valid UTF-8";
      return {};
    }
    char32_t c = more == 0 ? lead : lead & (0x3F >> more);
    for (; more > 0; --more, ++i) {
      if (i == s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
        why = "the translation is not valid UTF-8";
        return {};
      }
      c = (c << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    }
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
      why = "the translation is not valid UTF-8";
      return {};
    }
    if (c > 0xFFFF) {
      char name[16];
      std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
      why = std::string("the translation holds ") + name +
            ", a character outside the Basic Multilingual Plane, which a text cannot hold";
      return {};
    }
    text += static_cast<char16_t>(c);
  }
  return text;
}

// A table's bytes and where each of its lines lies, line ends excluded, so
// that a line can be rewritten and all else kept byte for byte.
struct Table {
  std::string bytes;
  std::vector<std::pair<std::size_t, std::size_t>> lines; // [begin, end) of line n + 1

  explicit Table(std::string all) : bytes(std::move(all)) {
    for (std::size_t begin = 0; begin < bytes.size();) {
      std::size_t end = bytes.find('\n', begin);
      const std::size_t next = end == bytes.npos ? bytes.size() : end + 1;
      end = end == bytes.npos ? bytes.size() : end;
      if (end > begin && bytes[end - 1] == '\r')
        --end;
      lines.emplace_back(begin, end);
      begin = next;
    }
  }
  std::string_view line(int n) const {
    if (n < 1 || static_cast<std::size_t>(n) > lines.size())
      return {};
    auto [begin, end] = lines[static_cast<std::size_t>(n) - 1];
    std::string_view l(bytes.data() + begin, end - begin);
    if (n == 1 && l.starts_with("\xEF\xBB\xBF"))
      l.remove_prefix(3);
    return l;
  }
};

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
    s.remove_suffix(1);
  return s;
}

// The catalogue as the tables hold it, refused unless it reads cleanly: a PO
// file of a broken catalogue would map some lines to no entry.
struct Catalogue {
  fs::path root;
  conventions::Sources sources;
  std::map<std::string, Table> tables;
  std::map<std::string, std::size_t, std::less<>> index; // key -> entry
  std::set<std::string, std::less<>> host_keys;          // as Zevik11_ET.def lists them
  conventions::HostKeys host;

  explicit Catalogue(const fs::path& repository) : root(repository) {
    try {
      sources = conventions::read_sources(repository);
    } catch (const std::runtime_error& e) {
      throw BadInput(e.what());
    }
    // a missing or broken list is among the problems, refused below
    host = conventions::read_host_keys(repository);
    for (const conventions::HostKey& k : host.keys)
      host_keys.insert(k.key);
    if (!sources.problems.empty()) {
      const conventions::Finding& f = sources.problems.front();
      throw BadInput(f.file + ':' + std::to_string(f.line) + ": " +
                     (f.key.empty() ? "" : f.key + ": ") + f.problem +
                     " (the tables must read cleanly; see packtool check)");
    }
    for (std::size_t i = 0; i < sources.entries.size(); ++i) {
      const conventions::SourceEntry& e = sources.entries[i];
      if (!index.emplace(e.key, i).second)
        throw BadInput(e.file + ':' + std::to_string(e.line) + ": " + e.key +
                       ": key is declared twice in the tables (see packtool check)");
      if (!tables.count(e.file))
        tables.emplace(e.file, Table(read_file(root / e.file, e.file)));
    }
  }

  // The nearest whole-line comment above the entry in its table.
  std::string section(const conventions::SourceEntry& e) const {
    const Table& t = tables.at(e.file);
    for (int n = e.line - 1; n > 0; --n)
      if (std::string_view l = trimmed(t.line(n)); l.starts_with("//"))
        return std::string(trimmed(l.substr(2)));
    return {};
  }
};

const Call* host_call(std::string_view key) {
  for (const Call& c : kHostCalls)
    if (c.key == key)
      return &c;
  return nullptr;
}

std::vector<std::string> shared_with(std::string_view key) {
  for (const conventions::SharedGroup& group : conventions::shared_groups()) {
    if (std::find(group.keys.begin(), group.keys.end(), key) == group.keys.end())
      continue;
    std::vector<std::string> others;
    for (std::string_view k : group.keys)
      if (k != key)
        others.emplace_back(k);
    return others;
  }
  return {};
}

// What the host passes, in the notation a translator reads in the texts.
std::string host_passes(std::string_view arguments) {
  static constexpr std::pair<std::string_view, std::string_view> kKinds[] = {
      {"d", "%d (an integer)"},
      {"s", "%s (a text)"},
      {"f", "%f (a real)"},
      {"f2", "%.2f (a real with two decimals)"}};
  std::string out;
  std::istringstream in{std::string(arguments)};
  for (std::string kind; in >> kind;) {
    out += out.empty() ? "the host passes: " : ", ";
    bool known = false;
    for (auto [name, shown] : kKinds)
      if (kind == name)
        out += shown, known = true;
    if (!known)
      out += kind;
  }
  return out;
}

std::string translator_comments(const Catalogue& catalogue, const conventions::SourceEntry& e) {
  std::string lines;
  if (std::string s = catalogue.section(e); !s.empty())
    lines += "section: " + s + '\n';
  const Call* call = host_call(e.key);
  if (call)
    lines += host_passes(call->arguments) + ", in this order\n";
  if (e.text.find(u"%%") != e.text.npos)
    lines += "%% is a percent sign shown as it is\n";
  if (const std::vector<std::string> keys = shared_with(e.key); !keys.empty()) {
    std::string list;
    for (const std::string& k : keys)
      list += (list.empty() ? "" : ", ") + k;
    lines += "same text as " + list + ": keep them the same\n";
  }
  if (e.text.ends_with(u" :"))
    lines += "field label: ends in \" :\"\n";
  if (e.text.find(u'\r') != e.text.npos)
    lines += "\\r is a line break\n";
  lines += "at most " + std::to_string(conventions::kMaxLength) + " UTF-16 code units\n";
  return lines;
}

// libgettextpo reports through a handler that must not return on a fatal
// error; the first problem is kept and a fatal one jumps back to the caller.
struct Capture {
  std::string first;
  std::jmp_buf fatal;
};
thread_local Capture* capture = nullptr;

void keep(const char* filename, std::size_t line, const char* text) {
  if (!capture->first.empty())
    return;
  std::string where = filename ? filename : "";
  if (filename && line != static_cast<std::size_t>(-1))
    where += ':' + std::to_string(line);
  std::string what = text ? text : "unknown error";
  what = what.substr(0, what.find('\n'));
  capture->first = where.empty() ? what : where + ": " + what;
}

extern "C" void on_error(int severity, po_message_t, const char* filename, std::size_t line,
                         std::size_t, int, const char* text) {
  if (severity == PO_SEVERITY_WARNING)
    return;
  keep(filename, line, text);
  if (severity == PO_SEVERITY_FATAL_ERROR)
    std::longjmp(capture->fatal, 1);
}

extern "C" void on_error2(int severity, po_message_t, const char* filename, std::size_t line,
                          std::size_t, int, const char* text, po_message_t, const char*,
                          std::size_t, std::size_t, int, const char*) {
  if (severity == PO_SEVERITY_WARNING)
    return;
  keep(filename, line, text);
  if (severity == PO_SEVERITY_FATAL_ERROR)
    std::longjmp(capture->fatal, 1);
}

constexpr po_xerror_handler kHandler = {on_error, on_error2};

// No object with a destructor lives here, so the jump skips none.
po_file_t guarded_read(const char* name) {
  if (setjmp(capture->fatal))
    return nullptr;
  return po_file_read(name, &kHandler);
}

// libgettextpo's parser drops a little memory on each syntax error; under
// the leak checker what it allocates while reading is not counted.
po_file_t read_unwatched(const char* name) {
#if defined(__SANITIZE_ADDRESS__)
  __lsan_disable();
  po_file_t file = guarded_read(name);
  __lsan_enable();
  return file;
#else
  return guarded_read(name);
#endif
}

bool guarded_write(po_file_t file, const char* name) {
  if (setjmp(capture->fatal))
    return false;
  return po_file_write(file, name, &kHandler) != nullptr;
}

class PoFile {
public:
  explicit PoFile(po_file_t file) : file_(file) {}
  PoFile(PoFile&& other) noexcept : file_(std::exchange(other.file_, nullptr)) {}
  PoFile(const PoFile&) = delete;
  PoFile& operator=(const PoFile&) = delete;
  ~PoFile() {
    if (!file_)
      return;
    // po_file_free leaves each message's msgctxt behind; clearing it frees it
    po_message_iterator_t it = po_message_iterator(file_, nullptr);
    for (po_message_t m; (m = po_next_message(it));)
      po_message_set_msgctxt(m, nullptr);
    po_message_iterator_free(it);
    po_file_free(file_);
  }
  po_file_t get() const { return file_; }

private:
  po_file_t file_;
};

// A file of our own beside `target`, renamed over it once complete, so a
// reader sees the old file or the new one, never half of either.
class Replacement {
public:
  explicit Replacement(const fs::path& target) : target_(target) {
    std::string name =
        shown_path(target.parent_path() / ("." + shown_path(target.filename()))) + ".XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0)
      throw BadInput("cannot write beside " + shown_path(target) + ": " + std::strerror(errno));
    ::close(fd);
    temp_ = name;
    // the table keeps its permissions
    struct stat old;
    if (::stat(target.c_str(), &old) == 0)
      ::chmod(temp_.c_str(), old.st_mode & 07777);
    else
      ::chmod(temp_.c_str(), 0644);
  }
  ~Replacement() {
    if (!temp_.empty())
      ::unlink(temp_.c_str());
  }
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  const std::string& path() const { return temp_; }

  void write(std::string_view bytes) {
    const int fd = ::open(temp_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    bool ok = fd >= 0;
    for (std::size_t done = 0; ok && done < bytes.size();) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      ok = n > 0;
      done += ok ? static_cast<std::size_t>(n) : 0;
    }
    ok = ok && ::fsync(fd) == 0;
    if (fd >= 0)
      ok = ::close(fd) == 0 && ok;
    if (!ok)
      throw BadInput("cannot write " + shown_path(target_) + ": " + std::strerror(errno));
  }
  void commit() {
    if (::rename(temp_.c_str(), target_.c_str()) != 0)
      throw BadInput("cannot replace " + shown_path(target_) + ": " + std::strerror(errno));
    temp_.clear();
  }

private:
  fs::path target_;
  std::string temp_;
};

// When the translation was last revised, as a PO date: SOURCE_DATE_EPOCH when
// set, as reproducible builds set it, else the date the pack itself gives
// (GetTrDate, DD/MM/YYYY, at midnight UTC). Never the clock: two exports of
// one tree are the same bytes.
std::string revision_date(const Catalogue& catalogue) {
  char date[32];
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch) {
    const std::string_view digits = epoch;
    std::tm utc{};
    // 12 digits reach past the year 30000
    const bool number =
        digits.size() <= 12 && digits.find_first_not_of("0123456789") == digits.npos;
    const std::time_t t = number ? static_cast<std::time_t>(std::stoll(epoch)) : 0;
    if (!number || !gmtime_r(&t, &utc))
      throw BadInput("SOURCE_DATE_EPOCH is not a count of seconds since 1970");
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M+0000", &utc);
    return date;
  }
  const auto it = catalogue.index.find("GetTrDate");
  if (it == catalogue.index.end())
    throw BadInput("the catalogue has no GetTrDate, which the PO file's revision date comes from");
  const conventions::SourceEntry& e = catalogue.sources.entries[it->second];
  const std::string text = packtool::utf8(e.text);
  int day = 0, month = 0, year = 0;
  const auto digit = [&](std::size_t i) {
    return i < text.size() && text[i] >= '0' && text[i] <= '9';
  };
  bool valid = text.size() == 10 && text[2] == '/' && text[5] == '/';
  for (std::size_t i : {0u, 1u, 3u, 4u, 6u, 7u, 8u, 9u})
    valid = valid && digit(i);
  if (valid) {
    day = std::stoi(text.substr(0, 2)), month = std::stoi(text.substr(3, 2));
    year = std::stoi(text.substr(6, 4));
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    valid = month >= 1 && month <= 12 && day >= 1 &&
            day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  }
  if (!valid)
    throw BadInput(e.file + ':' + std::to_string(e.line) +
                   ": GetTrDate: not a date as DD/MM/YYYY, which the PO file's revision date "
                   "comes from");
  std::snprintf(date, sizeof date, "%04d-%02d-%02d 00:00+0000", year, month, day);
  return date;
}

std::string header(const Catalogue& catalogue, bool template_only) {
  const auto text = [&](std::string_view key) {
    const auto it = catalogue.index.find(key);
    return it == catalogue.index.end() ? std::string()
                                       : packtool::utf8(catalogue.sources.entries[it->second].text);
  };
  std::string h = "Project-Id-Version: Zevik11_ET " + text("GetTrVersion") + '\n';
  if (!template_only) {
    // the fields msgfmt --check asks of a translation
    h += "PO-Revision-Date: " + revision_date(catalogue) +
         "\nLast-Translator: " + text("GetTrTranslation") +
         "\nLanguage-Team: Estonian\nLanguage: et\n";
  }
  return h + "MIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\n"
             "Content-Transfer-Encoding: 8bit\n";
}

// Where each message of a PO file begins (its msgctxt, else its msgid), in
// file order as libgettextpo lists them: libgettextpo keeps no positions.
// Also the lines whose strings hold an escaped NUL, which libgettextpo
// silently cuts the string at.
struct Positions {
  std::vector<int> starts;
  std::set<int> nul_lines;
};

bool keyword(std::string_view line, std::string_view word) {
  return line.starts_with(word) && line.size() > word.size() &&
         (line[word.size()] == ' ' || line[word.size()] == '\t' || line[word.size()] == '"');
}

bool holds_nul(std::string_view line) {
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') {
      quoted = !quoted;
    } else if (quoted && line[i] == '\\' && i + 1 < line.size()) {
      const char c = line[++i];
      const bool octal = c >= '0' && c <= '7', hex = c == 'x';
      if (!octal && !hex)
        continue;
      unsigned value = octal ? static_cast<unsigned>(c - '0') : 0;
      std::size_t digits = octal ? 1 : 0;
      while (i + 1 < line.size() && (octal ? digits < 3 : true)) {
        const char d = line[i + 1];
        const int v = d >= '0' && d <= (octal ? '7' : '9') ? d - '0'
                      : hex && d >= 'a' && d <= 'f'        ? d - 'a' + 10
                      : hex && d >= 'A' && d <= 'F'        ? d - 'A' + 10
                                                           : -1;
        if (v < 0)
          break;
        value = (value * (octal ? 8 : 16) + static_cast<unsigned>(v)) & 0xFFFF;
        ++digits, ++i;
      }
      if (value == 0 && digits > 0)
        return true;
    }
  }
  return false;
}

Positions positions(const std::string& bytes) {
  Positions p;
  bool after_msgctxt = false;
  std::istringstream in(bytes);
  int n = 0;
  for (std::string raw; std::getline(in, raw);) {
    ++n;
    std::string_view line = raw;
    if (line.starts_with("#~"))
      line = trimmed(line.substr(2));
    else if (line.starts_with("#"))
      continue;
    line = trimmed(line);
    if (holds_nul(line))
      p.nul_lines.insert(n);
    if (keyword(line, "msgctxt")) {
      p.starts.push_back(n);
      after_msgctxt = true;
    } else if (keyword(line, "msgid")) {
      if (!after_msgctxt)
        p.starts.push_back(n);
      after_msgctxt = false;
    } else if (keyword(line, "msgstr") || keyword(line, "msgid_plural")) {
      after_msgctxt = false;
    }
  }
  return p;
}

struct Change {
  const conventions::SourceEntry* entry;
  std::u16string text;
};

// `line` with the body of its u"..." replaced by `body`; the line was read
// as ENTRY(KEY, u"...") by the table reader.
std::string with_text(std::string_view line, std::string_view body) {
  std::size_t open = line.find('(');
  open = line.find("u\"", open == line.npos ? 0 : open);
  if (open == line.npos)
    return std::string(line);
  open += 2;
  std::size_t close = open;
  while (close < line.size() && line[close] != '"')
    close += line[close] == '\\' ? 2 : 1;
  return std::string(line.substr(0, open)) + std::string(body) +
         std::string(line.substr(std::min(close, line.size())));
}

} // namespace

void export_catalogue(const fs::path& repository, const fs::path& file, bool template_only) {
  const Catalogue catalogue(repository);
  // before any message exists: a refused date leaves nothing to free
  const std::string fields = header(catalogue, template_only);
  PoFile po(po_file_create());
  po_message_iterator_t at = po_message_iterator(po.get(), nullptr);
  po_message_t head = po_message_create();
  po_message_set_msgid(head, "");
  po_message_set_msgstr(head, fields.c_str());
  po_message_insert(at, head);
  for (const conventions::SourceEntry& e : catalogue.sources.entries) {
    const std::string text = packtool::utf8(e.text);
    po_message_t m = po_message_create();
    po_message_set_msgctxt(m, e.key.c_str());
    po_message_set_msgid(m, text.c_str());
    po_message_set_msgstr(m, template_only ? "" : text.c_str());
    po_message_add_filepos(m, e.file.c_str(), static_cast<std::size_t>(e.line));
    po_message_set_extracted_comments(m, translator_comments(catalogue, e).c_str());
    // the host formats exactly the texts of its contract; any other % is shown as it is
    if (host_call(e.key))
      po_message_set_format(m, "c-format", 1);
    else if (e.text.find(u'%') != e.text.npos)
      po_message_set_format(m, "c-format", 0);
    po_message_insert(at, m);
  }
  po_message_iterator_free(at);

  Replacement out(file);
  Capture errors;
  capture = &errors;
  const bool written = guarded_write(po.get(), out.path().c_str());
  capture = nullptr;
  if (!written || !errors.first.empty())
    throw BadInput("cannot write " + shown_path(file) +
                   (errors.first.empty() ? "" : ": " + errors.first));
  out.commit();
}

namespace {

// The PO file as libgettextpo reads it, refused on any error it reports or
// unless it is UTF-8 with the one domain the pack's PO file has.
PoFile read_po(const fs::path& file, const std::string& shown) {
  Capture errors;
  capture = &errors;
  PoFile po(read_unwatched(shown_path(file).c_str()));
  capture = nullptr;
  if (!errors.first.empty() || !po.get()) {
    std::string why = errors.first.empty() ? "not a PO file" : errors.first;
    const std::string name = shown_path(file);
    if (why.starts_with(name))
      why = shown + why.substr(name.size());
    throw BadInput(why);
  }
  const char* const* domains = po_file_domains(po.get());
  if (!domains || !domains[0] || domains[1])
    throw BadInput(shown + " holds more than one domain; the pack's PO file holds one");
  // both are the caller's to free, the header despite its const
  const std::unique_ptr<char, decltype(&std::free)> head(
      const_cast<char*>(po_file_domain_header(po.get(), nullptr)), &std::free);
  const std::unique_ptr<char, decltype(&std::free)> type(
      head ? po_header_field(head.get(), "Content-Type") : nullptr, &std::free);
  std::string charset = type ? type.get() : "";
  for (char& c : charset)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (charset.find("charset=utf-8") == charset.npos)
    throw BadInput(shown + ": the header does not declare charset=UTF-8");
  return po;
}

// Why the host never looks `key` up, in the key contract's own words.
std::string not_the_hosts(std::string_view key, const conventions::HostKeys& host) {
  const conventions::Entry entry{key, u"", "", 0};
  for (const conventions::Finding& f : conventions::check_keys({&entry, 1}, host))
    if (f.file.empty())
      return f.problem;
  return "the host does not know this key";
}

// Each entry checked against the catalogue, before anything is written: the
// texts that change, and in `skipped` the entries left alone.
std::vector<Change> changes_of(const PoFile& po, const std::string& bytes, const std::string& shown,
                               const Catalogue& catalogue, std::vector<std::string>& skipped) {
  const Positions where = positions(bytes);
  std::vector<po_message_t> messages;
  po_message_iterator_t it = po_message_iterator(po.get(), nullptr);
  for (po_message_t m; (m = po_next_message(it));)
    messages.push_back(m);
  po_message_iterator_free(it);
  const bool located = where.starts.size() == messages.size();

  std::vector<Change> changes;
  std::set<std::string, std::less<>> seen;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const po_message_t m = messages[i];
    const int line = located ? where.starts[i] : 0;
    const int next = located && i + 1 < messages.size() ? where.starts[i + 1] : 1 << 30;
    const char* context = po_message_msgctxt(m);
    const std::string at = shown + (line ? ':' + std::to_string(line) : std::string()) + ": ";
    const std::string named = at + (context ? std::string(context) + ": " : "");
    if (po_message_is_obsolete(m))
      continue;
    if (!context && !*po_message_msgid(m))
      continue; // the header
    if (!context)
      throw BadInput(at + "the entry has no msgctxt, so it names no key");
    if (!catalogue.host_keys.count(context))
      throw BadInput(named + not_the_hosts(context, catalogue.host));
    const auto entry = catalogue.index.find(context);
    if (entry == catalogue.index.end())
      throw BadInput(named + "not a key of the catalogue");
    if (!seen.insert(context).second)
      throw BadInput(named + "the key stands twice in the file");
    if (po_message_msgid_plural(m))
      throw BadInput(named + "the entry has plural forms, which no text of the pack has");
    if (located && where.nul_lines.lower_bound(line) != where.nul_lines.end() &&
        *where.nul_lines.lower_bound(line) < next)
      throw BadInput(named + "the entry holds a NUL, which a text cannot hold");
    const conventions::SourceEntry& e = catalogue.sources.entries[entry->second];
    if (po_message_msgid(m) != packtool::utf8(e.text))
      throw BadInput(named + "the msgid is no longer the text of " + e.file + ':' +
                     std::to_string(e.line) + " (the table changed since the export)");
    const char* msgstr = po_message_msgstr(m);
    if (!*msgstr && e.text.empty())
      continue; // an empty text by design, nothing to translate
    if (!*msgstr || po_message_is_fuzzy(m)) {
      skipped.push_back(named + "left alone: " + (*msgstr ? "marked fuzzy" : "no translation"));
      continue;
    }
    std::string why;
    std::u16string text = text_of(msgstr, why);
    if (!why.empty())
      throw BadInput(named + why);
    if (text != e.text)
      changes.push_back({&e, std::move(text)});
  }
  return changes;
}

// Every table rewritten in full before the first is put in place; only
// the body of each changed text is replaced, the rest kept byte for byte.
// Returns the tables written.
std::vector<std::string> write_tables(std::vector<Change> changes, const Catalogue& catalogue) {
  std::sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) {
    return std::tie(a.entry->file, a.entry->line) < std::tie(b.entry->file, b.entry->line);
  });
  std::map<std::string, std::string> rewritten;
  for (std::size_t i = 0; i < changes.size();) {
    const std::string& name = changes[i].entry->file;
    const Table& t = catalogue.tables.at(name);
    std::string out;
    std::size_t copied = 0;
    for (; i < changes.size() && changes[i].entry->file == name; ++i) {
      auto [begin, end] = t.lines[static_cast<std::size_t>(changes[i].entry->line) - 1];
      out.append(t.bytes, copied, begin - copied);
      out += with_text(std::string_view(t.bytes).substr(begin, end - begin),
                       packtool::notation(changes[i].text, true));
      copied = end;
    }
    out.append(t.bytes, copied);
    rewritten.emplace(name, std::move(out));
  }
  std::vector<std::unique_ptr<Replacement>> replacements;
  for (const auto& [name, out] : rewritten) {
    replacements.push_back(std::make_unique<Replacement>(catalogue.root / name));
    replacements.back()->write(out);
  }
  for (auto& r : replacements)
    r->commit();
  std::vector<std::string> tables;
  for (const auto& [name, out] : rewritten)
    tables.push_back(name);
  return tables;
}

} // namespace

Imported import_catalogue(const fs::path& file, const std::string& shown,
                          const fs::path& repository) {
  const std::string bytes = read_file(file, shown);
  const Catalogue catalogue(repository);
  const PoFile po = read_po(file, shown);
  Imported result;
  std::vector<Change> changes = changes_of(po, bytes, shown, catalogue, result.skipped);
  result.changed = changes.size();
  result.tables = write_tables(std::move(changes), catalogue);
  return result;
}

} // namespace po
