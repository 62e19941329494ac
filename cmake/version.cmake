# The pack's version, written once: the text GetTrVersion yields in
# entry/identity.def. Read before project(), which takes it as its VERSION.
# Its form is the one packtool check holds it to, read from the same line of
# lib/catalogue/identity_forms.def, so check says first what stops here.
set(identity_def ${CMAKE_CURRENT_LIST_DIR}/../entry/identity.def)
set(forms_def ${CMAKE_CURRENT_LIST_DIR}/../lib/catalogue/identity_forms.def)
file(STRINGS ${forms_def} version_form REGEX "^FORM\\(GetTrVersion, \"")
if(NOT version_form MATCHES "^FORM\\(GetTrVersion, \"([^\"]+)\", \"(.*)\"\\)$")
  message(FATAL_ERROR "lib/catalogue/identity_forms.def: no form of GetTrVersion")
endif()
set(version_pattern "${CMAKE_MATCH_1}")
string(REPLACE "\\\"" "\"" version_words "${CMAKE_MATCH_2}")
# spaced as the table reader allows
set(version_entry "^[ \t]*ENTRY[ \t]*\\([ \t]*GetTrVersion[ \t]*,[ \t]*u\"")
file(STRINGS ${identity_def} version_line REGEX "${version_entry}")
if(NOT version_line MATCHES "${version_entry}(${version_pattern})\"[ \t]*,")
  message(FATAL_ERROR "entry/identity.def: GetTrVersion: the version is ${version_words}; "
    "packtool check names the line")
endif()
set(ZEVIK_VERSION ${CMAKE_MATCH_1})
string(REPLACE "." ";" version_parts "${ZEVIK_VERSION}")
list(GET version_parts 0 ZEVIK_VERSION_MAJOR)
list(GET version_parts 1 ZEVIK_VERSION_MINOR)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${identity_def} ${forms_def})
