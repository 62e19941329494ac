# The pack's version, written once: the text GetTrVersion yields in
# entry/identity.def. Read before project(), which takes it as its VERSION.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../entry/identity.def version_line
  REGEX "^ENTRY\\(GetTrVersion, u\"[0-9]+\\.[0-9]+\"\\)")
if(NOT version_line MATCHES "\"(([0-9]+)\\.([0-9]+))\"")
  message(FATAL_ERROR "entry/identity.def: GetTrVersion must yield a version such as \"1.5\"")
endif()
set(ZEVIK_VERSION ${CMAKE_MATCH_1})
set(ZEVIK_VERSION_MAJOR ${CMAKE_MATCH_2})
set(ZEVIK_VERSION_MINOR ${CMAKE_MATCH_3})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/../entry/identity.def)
