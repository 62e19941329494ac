// packtool export's work: the catalogue as a PO file, each entry with the
// comments a translator needs beside it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string_view>

#include "lib/catalogue/finding.h"
#include "lib/catalogue/host_contract.h"
#include "lib/catalogue/host_texts.h"
#include "lib/catalogue/identity.h"
#include "lib/conventions/conventions.h"
#include "lib/files/locking.h"
#include "lib/po/gettext.h"
#include "lib/po/po.h"
#include "lib/po/positions.h"
#include "lib/po/tree.h"
#include "lib/text/notation.h"
#include "lib/text/utf.h"

namespace po {
namespace {

namespace fs = std::filesystem;
using catalogue::BadInput;

std::vector<std::string> shared_with(const conventions::Rules& rules, std::string_view key) {
  std::vector<std::string> others;
  if (const conventions::SharedGroup* group = rules.group_of(key))
    for (std::string_view k : group->keys)
      if (k != key)
        others.emplace_back(k);
  return others;
}

// What the host passes, in the notation a translator reads in the texts.
std::string host_passes(std::string_view arguments) {
  std::string out;
  std::istringstream in{std::string(arguments)};
  for (std::string kind; in >> kind;) {
    out += out.empty() ? "the host passes: " : ", ";
    if (const catalogue::Directive* d = catalogue::directive_of(kind))
      out += catalogue::in_notation(kind) + " (" + std::string(d->meaning) + ")";
    else
      out += kind;
  }
  return out;
}

std::string translator_comments(const Tree& catalogue, const catalogue::SourceEntry& e) {
  // what the text says and where the host shows it, from its table line
  std::string lines = "English: " + e.sense + '\n';
  lines += "kind: " + std::string(catalogue::kind_name(e.kind));
  if (const std::string place = catalogue.section(e); !place.empty())
    lines += "; place: " + place;
  lines += '\n';
  if (!e.caption.empty()) {
    const catalogue::SourceEntry* caption = catalogue.entry(e.caption);
    lines += "completes the sub-menu caption " + e.caption +
             (caption ? ", " + text::in_quotes(caption->text) : std::string()) + '\n';
  }
  if (const std::string note = catalogue::identity_note(e.key); !note.empty())
    lines += note + '\n';
  else if (!e.host)
    lines += "the pack's own text: free to change\n";
  if (e.host) {
    const catalogue::HostText* host = catalogue.rules.host.find(e.key);
    if (!host)
      lines += "the host's own text, which the host's record lacks (packtool check says what to "
               "do)\n";
    else if (host->text == e.text)
      lines += std::string("the host's own text: keep it as the host ships it (an import refuses "
                           "a change unless ") +
               conventions::kDepartureFile + " names it)\n";
    else if (conventions::host_text_problem(e.key, e.text, catalogue.rules).empty())
      lines += "the host's own text is " + text::in_quotes(host->text) +
               "; the pack departs from it on purpose (" + conventions::kDepartureFile + ")\n";
    else
      lines += "the host's own text is " + text::in_quotes(host->text) +
               "; the table departs from it (packtool check says what to do)\n";
  }
  // a call that passes nothing has no order to keep
  if (const catalogue::HostCall* call = catalogue::host_call(e.key))
    if (const std::string passes = host_passes(call->arguments); !passes.empty())
      lines += passes + ", in this order\n";
  if (e.text.find(u"%%") != e.text.npos)
    lines += "%% is a percent sign shown as it is\n";
  if (const std::vector<std::string> keys = shared_with(catalogue.rules, e.key); !keys.empty()) {
    std::string list;
    for (const std::string& k : keys)
      list += (list.empty() ? "" : ", ") + k;
    lines += "same text as " + list + ": keep them the same\n";
  }
  if (e.kind == catalogue::Kind::FieldLabel)
    lines += "field label: ends in \" :\"\n";
  if (e.text.find(u'\r') != e.text.npos)
    lines += "\\r is a line break\n";
  lines += "at most " + std::to_string(catalogue::kMaxLength) + " UTF-16 code units\n";
  return lines;
}

// When the translation was last revised, as a PO date: SOURCE_DATE_EPOCH when
// set, as reproducible builds set it, else the date the pack itself gives
// (GetTrDate, DD/MM/YYYY, at midnight UTC). Never the clock: two exports of
// one tree are the same bytes.
std::string revision_date(const Tree& catalogue) {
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
  const catalogue::SourceEntry* found = catalogue.entry("GetTrDate");
  if (!found)
    throw BadInput("the catalogue has no GetTrDate, which the PO file's revision date comes from");
  const catalogue::SourceEntry& e = *found;
  const std::optional<catalogue::Date> day = catalogue::date_of(e.text);
  if (!day)
    throw BadInput(catalogue::finding_line(
        {e.key, e.file, e.line, catalogue::Rule::IdentityForm,
         "not a date as DD/MM/YYYY, which the PO file's revision date comes from"}));
  std::snprintf(date, sizeof date, "%04d-%02d-%02d 00:00+0000", day->year, day->month, day->day);
  return date;
}

// The fields msgfmt --check asks of a PO file; a template's hold values
// that msginit and the editors replace, none of them a placeholder that
// msgfmt warns of.
std::string header(const Tree& catalogue, bool template_only) {
  const auto text = [&](std::string_view key) {
    const catalogue::SourceEntry* e = catalogue.entry(key);
    return e ? text::utf8(e->text) : std::string();
  };
  const std::string date = revision_date(catalogue);
  return "Project-Id-Version: Zevik11_ET " + text("GetTrVersion") +
         "\nReport-Msgid-Bugs-To: \nPOT-Creation-Date: " + date + "\nPO-Revision-Date: " + date +
         (template_only ? "\nLast-Translator: none\nLanguage-Team: none\nLanguage: und\n"
                        : "\nLast-Translator: " + text("GetTrTranslation") +
                              "\nLanguage-Team: Estonian\nLanguage: et\n") +
         "MIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\n"
         "Content-Transfer-Encoding: 8bit\n";
}

// The texts that must stay empty are left out: an editor would show them as
// untranslated for ever, and the import leaves out what a PO file lacks.
constexpr const char* kLeftOut =
    "The texts that must stay empty are not in this file: an editor would list them as\n"
    "untranslated for ever. The import leaves them, like any text the file lacks, as they are.";
constexpr const char* kHostsLeftOut =
    "\nThe texts the host fixes are not in it either: it holds what a translator may change,\n"
    "the pack's own texts, the credit and the release facts (packtool export --all writes\n"
    "every text).";

} // namespace

std::string export_catalogue(const fs::path& repository, bool template_only, bool all) {
  // never half of an import
  const files::TreeLock lock(repository, false, 60);
  const Tree catalogue(repository);
  // before any message exists: a refused date leaves nothing to free
  const std::string fields = header(catalogue, template_only);
  PoFile po(po_file_create());
  po_message_iterator_t at = po_message_iterator(po.get(), nullptr);
  po_message_t head = po_message_create();
  po_message_set_msgid(head, "");
  po_message_set_msgstr(head, fields.c_str());
  po_message_set_comments(head, all ? kLeftOut : (std::string(kLeftOut) + kHostsLeftOut).c_str());
  po_message_insert(at, head);
  std::size_t written = 1;
  for (const catalogue::SourceEntry& e : catalogue.sources.entries) {
    if (e.text.empty() || (!all && e.host))
      continue;
    ++written;
    const std::string text = text::utf8(e.text);
    po_message_t m = po_message_create();
    po_message_set_msgctxt(m, e.key.c_str());
    po_message_set_msgid(m, text.c_str());
    po_message_set_msgstr(m, template_only ? "" : text.c_str());
    po_message_add_filepos(m, e.file.c_str(), static_cast<std::size_t>(e.line));
    po_message_set_extracted_comments(m, translator_comments(catalogue, e).c_str());
    // the host formats exactly the texts of its contract; any other % is shown as it is
    if (catalogue::host_call(e.key))
      po_message_set_format(m, "c-format", 1);
    else if (e.text.find(u'%') != e.text.npos)
      po_message_set_format(m, "c-format", 0);
    po_message_insert(at, m);
  }
  po_message_iterator_free(at);

  std::string bytes = write_po(po, "the PO file");
  // libgettextpo reports no failed write: what it wrote must hold every message
  const std::optional<std::vector<Scanned>> back = scan(bytes);
  if (!back || back->size() != written)
    throw BadInput("cannot write the PO file: libgettextpo wrote it short");
  return bytes;
}

} // namespace po
