// The identity entries: the date and version are the pack's release facts,
// checked by their form rather than frozen (the one statement of each form,
// for check, the PO export and the configure step); the host's own among
// them are host's texts; the credit is free.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace catalogue {

// The credit: the translators' names, free text in any letter of Windows-1252,
// never spell-checked.
inline constexpr std::string_view kCreditKey = "GetTrTranslation";

// Where the forms are written, relative to the repository.
inline constexpr const char* kIdentityFormFile = "lib/catalogue/identity_forms.def";

struct IdentityForm {
  std::string_view key;
  std::string_view pattern; // a regular expression the whole text must match
  std::string_view form;    // the form in words, for a translator
  int line;                 // in kIdentityFormFile
};

std::span<const IdentityForm> identity_forms();
// The form of the identity entry `key`; null for any other key.
const IdentityForm* identity_form(std::string_view key);

// What is wrong with `text` as the text of the identity entry `key`, in words
// for a translator; empty when it keeps its form, or `key` is no identity entry.
std::string identity_problem(std::string_view key, std::u16string_view text);

// What the identity entry `key` is, for a translator's note beside it: whose
// it is, and the form of a release fact; empty for any other key.
std::string identity_note(std::string_view key);

struct Date {
  int day, month, year;
};
// The date GetTrDate's text names; nothing unless it keeps GetTrDate's form
// and names a day of the calendar.
std::optional<Date> date_of(std::u16string_view text);

} // namespace catalogue
