// Within the conventions: the rules' names, how a finding shows a text
// (rules.cpp), the shared-text rule (shared_rule.cpp) and the forms of a
// text the rules look at (text_forms.cpp).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/catalogue/entry.h"
#include "lib/catalogue/finding.h"
#include "lib/conventions/conventions.h"

namespace conventions {

// A text in quotes and in the tables' notation, so a finding stays one line;
// one far longer than any text is cut.
std::string shown(std::u16string_view text);

// Two entries with one text that no group lists together, and the entries of
// each group whose texts differ from the rest of it.
void check_shared(std::span<const catalogue::Entry> entries, const Rules& rules,
                  std::vector<catalogue::Finding>& findings);

// The line break, the one control character a text may hold.
inline constexpr char16_t kBreak = u'\r';

// Letters, digits, the space, the ASCII signs the catalogue uses, the Estonian
// letters, the few named others and the line break; all within Windows-1252.
bool in_character_set(char16_t c);

// A letter of Windows-1252 beyond ASCII's: what a person's name may hold.
bool is_windows_1252_letter(char16_t c);

// A character the catalogue does not use, at `units` of `text`, named so that
// even one that shows as nothing can be found, with what to write instead.
std::string unused_character(char32_t c, std::u16string_view units, std::u16string_view text,
                             bool apostrophe_allowed);

// The kinds of argument that a text's directives take, in order, in the
// notation of the host's contract; %% takes none. Sets `bad` on any other use
// of the percent sign.
std::string arguments_of(std::u16string_view text, bool& any_directive, bool& bad);

// How the text's directives `has` depart from what the host passes; `text`
// names the text where it stands.
std::string placeholder_problem(std::string_view passed, std::string_view has,
                                std::string_view text = "the text");

// Whether the angle brackets stand only as a pseudo-item, around a placeholder
// or in the arrow "==>".
bool angle_brackets_paired(std::u16string_view text);

// Whether every double quote stands around a %s placeholder.
bool quotes_enclose_placeholders(std::u16string_view text);

} // namespace conventions
