# Version resource, install rules and the release: two zips anyone can rebuild
# byte for byte from the same commit, and SHA256SUMS over them. The version is
# cmake/version.cmake's, read from GetTrVersion in entry/identity.def.
set(ZEVIK_PACK_ZIP Zevik11_ET-${ZEVIK_VERSION}-win64.zip)
set(ZEVIK_TOOLS_ZIP Zevik11_ET-${ZEVIK_VERSION}-tools-win64.zip)
# What each zip holds, in this order; all of it lands in the cross build's folder.
set(ZEVIK_PACK_FILES Zevik11_ET.dll INSTALL.txt LICENSE.txt CHANGELOG.txt)
# Zevik11_ET.po: the release's texts for a PO editor on Windows, where the
# tool has no export; the native build's packtool writes it (see below).
set(ZEVIK_TOOLS_FILES packtool.exe TOOLS.txt LICENSE.txt Zevik11_ET.po)
set(ZEVIK_PACK_TARGET Zevik11_ET)
set(ZEVIK_TOOLS_TARGET packtool)

# Without --prefix, an install lands in the build, never loose in /usr/local;
# a build folder made before this rule had the default cached, and gets it too.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT
    OR (NOT DEFINED ZEVIK_INSTALL_PREFIX_SET AND CMAKE_INSTALL_PREFIX STREQUAL "/usr/local"))
  set(CMAKE_INSTALL_PREFIX ${CMAKE_BINARY_DIR}/install CACHE PATH "Where to install" FORCE)
endif()
set(ZEVIK_INSTALL_PREFIX_SET ON CACHE INTERNAL "the install prefix's default is the build's")

if(NOT WIN32 AND ZEVIK_WINDOWS)
  # The export a translator would make, from these sources alone (the date
  # is the pack's GetTrDate), into the cross build's folder before it starts.
  file(GLOB release_po_tables CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/catalogue/*.def)
  set(release_po ${ZEVIK_WINDOWS_DIR}/Zevik11_ET.po)
  add_custom_command(OUTPUT ${release_po}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZEVIK_WINDOWS_DIR}
    COMMAND ${CMAKE_COMMAND} -E env --unset=SOURCE_DATE_EPOCH
      $<TARGET_FILE:packtool> export ${CMAKE_SOURCE_DIR} -o ${release_po}
    DEPENDS packtool ${release_po_tables} ${CMAKE_SOURCE_DIR}/entry/identity.def
      ${ZEVIK_HOST_KEYS} ${ZEVIK_RULE_FILES}
    COMMENT "Exporting the release's PO file" VERBATIM)
  add_custom_target(release_po DEPENDS ${release_po})
  add_dependencies(windows release_po)
endif()

if(WIN32 AND NOT EXISTS ${CMAKE_BINARY_DIR}/Zevik11_ET.po)
  # a cross build of its own, without the native build that exports it
  message(WARNING "no Zevik11_ET.po in ${CMAKE_BINARY_DIR}: the tools zip goes without it")
  list(REMOVE_ITEM ZEVIK_TOOLS_FILES Zevik11_ET.po)
endif()

if(WIN32)
  # The licence's copyright line, which the version resource repeats.
  file(STRINGS ${CMAKE_SOURCE_DIR}/LICENSE ZEVIK_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
  if(NOT ZEVIK_COPYRIGHT)
    message(FATAL_ERROR "LICENSE: no line that starts with \"Copyright \"")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)

  enable_language(RC)
  configure_file(${CMAKE_SOURCE_DIR}/entry/version.rc.in ${CMAKE_BINARY_DIR}/version.rc @ONLY)
  target_sources(Zevik11_ET PRIVATE ${CMAKE_BINARY_DIR}/version.rc)

  # Texts for Windows users: UTF-8 with a byte-order mark, so any Windows
  # editor shows the Estonian letters, and CR LF line ends.
  string(ASCII 239 187 191 utf8_bom)
  foreach(text docs/INSTALL.txt.in:INSTALL.txt docs/TOOLS.txt.in:TOOLS.txt
      LICENSE:LICENSE.txt CHANGELOG.md:CHANGELOG.txt)
    string(REPLACE ":" ";" text ${text})
    list(GET text 0 from)
    list(GET text 1 to)
    file(READ ${CMAKE_SOURCE_DIR}/${from} content)
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/${to} CONTENT "${utf8_bom}${content}" @ONLY
      NEWLINE_STYLE CRLF)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${from})
  endforeach()

  # The zips follow the DLL and the tool: every build leaves them up to date.
  find_program(ZIP_PROGRAM zip REQUIRED)
  find_package(Git QUIET)
  set(make_zip ${CMAKE_COMMAND} -DZIP_PROGRAM=${ZIP_PROGRAM} -DGIT=${GIT_EXECUTABLE}
    -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DFROM=${CMAKE_BINARY_DIR})
  set(epoch_stamp ${CMAKE_BINARY_DIR}/release/epoch)
  add_custom_target(release_epoch
    COMMAND ${CMAKE_COMMAND} -DGIT=${GIT_EXECUTABLE} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
      -DSTAMP=${epoch_stamp} -P ${CMAKE_SOURCE_DIR}/tools/release/epoch.cmake
    BYPRODUCTS ${epoch_stamp} VERBATIM)
  set(zips)
  foreach(zip PACK TOOLS)
    list(TRANSFORM ZEVIK_${zip}_FILES PREPEND ${CMAKE_BINARY_DIR}/ OUTPUT_VARIABLE inputs)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${ZEVIK_${zip}_ZIP}
      COMMAND ${make_zip} -DZIP=${CMAKE_BINARY_DIR}/${ZEVIK_${zip}_ZIP}
        -DSTAGE=${CMAKE_BINARY_DIR}/release/${zip}
        -P ${CMAKE_SOURCE_DIR}/tools/release/make_zip.cmake -- ${ZEVIK_${zip}_FILES}
      DEPENDS ${inputs} ${ZEVIK_${zip}_TARGET} release_epoch ${epoch_stamp}
        ${CMAKE_SOURCE_DIR}/tools/release/make_zip.cmake
      COMMENT "Making ${ZEVIK_${zip}_ZIP}" VERBATIM)
    list(APPEND zips ${ZEVIK_${zip}_ZIP})
  endforeach()
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/SHA256SUMS
    COMMAND ${CMAKE_COMMAND} -DDIR=${CMAKE_BINARY_DIR}
      -P ${CMAKE_SOURCE_DIR}/tools/release/sha256sums.cmake -- ${zips}
    DEPENDS ${zips} ${CMAKE_SOURCE_DIR}/tools/release/sha256sums.cmake
    COMMENT "Writing SHA256SUMS" VERBATIM)
  # every build, not only when the zips change: a zip of another version goes
  set(ZEVIK_STALE_ZIPS ${CMAKE_COMMAND} -DDIR=${CMAKE_BINARY_DIR}
    -P ${CMAKE_SOURCE_DIR}/tools/release/stale_zips.cmake -- ${zips})
  add_custom_target(release ALL COMMAND ${ZEVIK_STALE_ZIPS}
    DEPENDS ${CMAKE_BINARY_DIR}/SHA256SUMS VERBATIM)

  # The same files as the pack's zip, into a folder: the DLL, then its texts.
  install(TARGETS Zevik11_ET RUNTIME DESTINATION . LIBRARY DESTINATION .)
  set(pack_texts ${ZEVIK_PACK_FILES})
  list(FILTER pack_texts EXCLUDE REGEX "[.]dll$")
  list(TRANSFORM pack_texts PREPEND ${CMAKE_BINARY_DIR}/)
  install(FILES ${pack_texts} DESTINATION .)
  install(CODE "message(STATUS \"Installed the pack into \${CMAKE_INSTALL_PREFIX}\")")
endif()
