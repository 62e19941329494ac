// The identity entries' forms, expanded from identity_forms.def once.
#include "lib/catalogue/identity.h"

#include "lib/catalogue/finding.h"

#include <regex>

#include "lib/text/notation.h"
#include "lib/text/utf.h"

namespace catalogue {
namespace {

constexpr IdentityForm kForms[] = {
#define FORM(key, pattern, form) {#key, pattern, form, __LINE__},
#include "lib/catalogue/identity_forms.def"
#undef FORM
};

// The code the module's name carries: Zevik11_ET.dll.
constexpr std::u16string_view kModuleCode = u"ET";

bool keeps(const IdentityForm& form, std::u16string_view text) {
  // a text of any length is a finding, not a slow match
  if (text.size() > 256)
    return false;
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
  const auto number = [&](std::size_t at, std::size_t digits) {
    int n = 0;
    for (std::size_t i = at; i < at + digits; ++i)
      n = n * 10 + (text[i] - u'0');
    return n;
  };
  const Date d{number(0, 2), number(3, 2), number(6, 4)};
  const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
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
  const std::string quoted = text::in_quotes(text.substr(0, 64)) + (text.size() > 64 ? "..." : "");
  if (!keeps(*form, text))
    return quoted + " is not " + std::string(form->form) + where;
  if (key == "GetTrDate" && !date_of(text))
    return quoted + " is no day of the calendar; the date is " + std::string(form->form) + where;
  if (key == "GetTrCode" && text != kModuleCode)
    return quoted + " is not the code in the module's name Zevik11_ET.dll, " +
           text::in_quotes(kModuleCode);
  return "";
}

} // namespace catalogue
