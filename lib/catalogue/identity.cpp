// The identity entries' forms, expanded from identity_forms.def once.
#include "lib/catalogue/identity.h"

#include "lib/catalogue/finding.h"

#include <regex>

#include "lib/text/notation.h"
#include "lib/text/utf.h"

namespace catalogue {
namespace {

// Checks identity texts against their forms and words the notes about them. keeps matches a text
// with a form's pattern, date_of adds the calendar to that, and identity_problem uses both.
// identity_note draws on a second table, kIdentities, and adds the form where there is one, so a
// key can have a note without a form.
constexpr IdentityForm kForms[] = {
#define FORM(key, pattern, form) {#key, pattern, form, __LINE__},
#include "lib/catalogue/identity_forms.def"
#undef FORM
};

// A key without a row of this kind gets no note, even when it has a form.
struct Identity {
  std::string_view key;
  std::string_view what;
};

// Whose each identity entry is; the host's texts are guarded as host's texts.
constexpr Identity kIdentities[] = {
    {"GetCompatibility", "the host's own: the compatibility level it expects"},
    {"GetTrLanguage", "the host's own: the language's name as the host lists it"},
    {"GetTrCode", "the host's own: the language code, as in the module's name Zevik11_ET.dll"},
    {"GetTrTranslation", "the pack's credit, free: the translator's name"},
    {"GetTrDate", "the pack's release date, a release fact"},
    {"GetTrVersion", "the pack's version, a release fact"},
    {"GetTrCharset", "the host's own: the charset hint, which stays empty"},
    {"GetTrDefaultFont", "the host's own: the font hint, which stays empty"},
};

bool keeps(const IdentityForm& form, std::u16string_view text) {
  // a text of any length is a finding, not a slow match
  if (text.size() > 256)
    return false;
  // regex_match demands the whole text, so a pattern needs no anchors.
  const std::regex pattern(std::string(form.pattern));
  return std::regex_match(text::utf8(text), pattern);
}

} // namespace

std::span<const IdentityForm> identity_forms() { return kForms; }

const IdentityForm* identity_form(std::string_view key) {
  for (const IdentityForm& f : kForms)
    if (f.key == key)
      return &f;
  return nullptr;
}

std::optional<Date> date_of(std::u16string_view text) {
  const IdentityForm* form = identity_form("GetTrDate");
  if (!form || !keeps(*form, text))
    return std::nullopt;
  // Reads fixed places: the day at 0 and 1, the month at 3 and 4, the year from 6 to 9. A change
  // to GetTrDate's pattern must keep digits there, since u'0' is subtracted from whatever stands
  // in them.
  const auto number = [&](std::size_t at, std::size_t digits) {
    int n = 0;
    for (std::size_t i = at; i < at + digits; ++i)
      n = n * 10 + (text[i] - u'0');
    return n;
  };
  const Date d{number(0, 2), number(3, 2), number(6, 4)};
  // 2024 and 2000 are leap years; 2023 and 1900 are not.
  const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is tested before it indexes kDays. 29 February passes in 2024, where the limit is 28
  // + 1, and fails in 2023.
  if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1 ||
      d.day > kDays[d.month - 1] + (d.month == 2 && leap ? 1 : 0))
    return std::nullopt;
  return d;
}

std::string identity_problem(std::string_view key, std::u16string_view text) {
  const IdentityForm* form = identity_form(key);
  if (!form)
    return "";
  const std::string where = " (" + position(kIdentityFormFile, form->line) + ")";
  const std::string quoted = text::shown(text, 64);
  if (!keeps(*form, text))
    return quoted + " is not " + std::string(form->form) + where;
  // The form is known to be kept here, so an empty date means a day, month or year out of range,
  // such as 31 April.
  if (key == "GetTrDate" && !date_of(text))
    return quoted + " is no day of the calendar; the date is " + std::string(form->form) + where;
  return "";
}

std::string identity_note(std::string_view key) {
  for (const Identity& i : kIdentities)
    if (i.key == key) {
      std::string note = "identity entry, " + std::string(i.what);
      if (const IdentityForm* form = identity_form(key))
        note += "; its form: " + std::string(form->form);
      return note;
    }
  return "";
}

} // namespace catalogue
