# Version resource, install rules and the release archive. The version is the
# one GetTrVersion yields, read from its line in entry/identity.def.
file(STRINGS ${CMAKE_SOURCE_DIR}/entry/identity.def version_line
  REGEX "^ENTRY\\(GetTrVersion, u\"[0-9]+\\.[0-9]+\"\\)")
if(NOT version_line MATCHES "\"(([0-9]+)\\.([0-9]+))\"")
  message(FATAL_ERROR "entry/identity.def: GetTrVersion must yield a version such as \"1.5\"")
endif()
set(ZEVIK_VERSION ${CMAKE_MATCH_1})
set(ZEVIK_VERSION_MAJOR ${CMAKE_MATCH_2})
set(ZEVIK_VERSION_MINOR ${CMAKE_MATCH_3})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/entry/identity.def)
if(NOT ZEVIK_VERSION VERSION_EQUAL PROJECT_VERSION)
  message(WARNING "GetTrVersion yields ${ZEVIK_VERSION}, the project says ${PROJECT_VERSION}; "
    "the release takes ${ZEVIK_VERSION}")
endif()

if(WIN32)
  enable_language(RC)
  configure_file(${CMAKE_SOURCE_DIR}/entry/version.rc.in ${CMAKE_BINARY_DIR}/version.rc @ONLY)
  target_sources(Zevik11_ET PRIVATE ${CMAKE_BINARY_DIR}/version.rc)

  # Reads the resource back with the version API, run under Wine by the native build.
  add_executable(version_check tools/release/version_check.cpp)
  target_link_libraries(version_check PRIVATE conventions version)
  target_link_options(version_check PRIVATE -static -municode)

  # What a Windows user gets: the DLL and the install note, nothing else.
  configure_file(${CMAKE_SOURCE_DIR}/docs/INSTALL.txt.in ${CMAKE_BINARY_DIR}/INSTALL.txt @ONLY
    NEWLINE_STYLE CRLF)
  install(FILES $<TARGET_FILE:Zevik11_ET> ${CMAKE_BINARY_DIR}/INSTALL.txt
    DESTINATION . COMPONENT pack)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME Zevik11_ET)
  set(CPACK_PACKAGE_VERSION ${ZEVIK_VERSION})
  set(CPACK_PACKAGE_FILE_NAME Zevik11_ET-${ZEVIK_VERSION}-win64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};Zevik11_ET;pack;/")
  include(CPack)
elseif(ZEVIK_WINDOWS)
  add_test(NAME windows.version_resource_under_wine
    COMMAND ${WINE} ${ZEVIK_WINDOWS_DIR}/version_check.exe ${ZEVIK_WINDOWS_DIR}/Zevik11_ET.dll)
  run_under_wine(windows.version_resource_under_wine)
  add_test(NAME release.zip_holds_the_dll_and_the_note
    COMMAND ${CMAKE_COMMAND} -DWINDOWS_DIR=${ZEVIK_WINDOWS_DIR}
      -DZIP=Zevik11_ET-${ZEVIK_VERSION}-win64.zip -DOUT=${CMAKE_BINARY_DIR}/release_test
      -P ${CMAKE_SOURCE_DIR}/tools/release/zip_contents.cmake)
endif()
