# The release and its install rules: two zips anyone can rebuild
# byte for byte from the same commit, and SHA256SUMS over them. The version is
# cmake/version.cmake's, read from GetTrVersion in entry/identity.def.
set(ZEVIK_PACK_ZIP Zevik11_ET-${ZEVIK_VERSION}-win64.zip)
set(ZEVIK_TOOLS_ZIP Zevik11_ET-${ZEVIK_VERSION}-tools-win64.zip)
# What each zip holds, in this order; all of it lands in the cross build's folder.
set(ZEVIK_PACK_FILES Zevik11_ET.dll INSTALL.txt LICENSE.txt CHANGELOG.txt)
# Zevik11_ET.po: the release's texts a translator may change, for a PO editor
# on Windows, where the tool has no export but checks a PO file, as a
# translator's default export; review.html: the release's texts as the host
# shows them, for any browser. The native build's packtool writes both.
set(ZEVIK_TOOLS_FILES packtool.exe TOOLS.txt LICENSE.txt Zevik11_ET.po review.html)
set(ZEVIK_PACK_TARGET Zevik11_ET)
set(ZEVIK_TOOLS_TARGET packtool)

# Without --prefix, an install lands in the build, never loose in /usr/local;
# a build folder made before this rule had the default cached, and gets it too.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT
    OR (NOT DEFINED ZEVIK_INSTALL_PREFIX_SET AND CMAKE_INSTALL_PREFIX STREQUAL "/usr/local"))
  set(CMAKE_INSTALL_PREFIX ${CMAKE_BINARY_DIR}/install CACHE PATH "Where to install" FORCE)
endif()
set(ZEVIK_INSTALL_PREFIX_SET ON CACHE INTERNAL "the install prefix's default is the build's")

if(WIN32)
  # The export a translator would make, by the native build's packtool, from
  # these sources alone (the date is the pack's GetTrDate), and only from a
  # tree the gate passed: the PO and the DLL come from the same tree.
  if(NOT ZEVIK_NATIVE_PACKTOOL)
    message(FATAL_ERROR "the cross build exports its PO with the native build's packtool: build "
                        "through the native build, or give -DZEVIK_NATIVE_PACKTOOL=PROGRAM")
  endif()
  set(release_po ${CMAKE_BINARY_DIR}/Zevik11_ET.po)
  add_custom_command(OUTPUT ${release_po}
    COMMAND ${CMAKE_COMMAND} -E env --unset=SOURCE_DATE_EPOCH
      ${ZEVIK_NATIVE_PACKTOOL} export ${CMAKE_SOURCE_DIR} -o ${release_po}
    DEPENDS ${ZEVIK_NATIVE_PACKTOOL} ${ZEVIK_CATALOGUE_INPUTS} gate_run ${CMAKE_BINARY_DIR}/gate.stamp
    COMMENT "Exporting the release's PO file" VERBATIM)
  set(release_page ${CMAKE_BINARY_DIR}/review.html)
  add_custom_command(OUTPUT ${release_page}
    COMMAND ${ZEVIK_NATIVE_PACKTOOL} review -o ${release_page}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    DEPENDS ${ZEVIK_NATIVE_PACKTOOL} ${ZEVIK_CATALOGUE_INPUTS} gate_run ${CMAKE_BINARY_DIR}/gate.stamp
    COMMENT "Writing the release's review page" VERBATIM)
  # the tool of the tools zip too waits for the gate, so a refused tree builds nothing of it
  add_dependencies(packtool gate_run)

  # Texts for Windows users: UTF-8 with a byte-order mark, so any Windows
  # editor shows the Estonian letters, and CR LF line ends.
  string(ASCII 239 187 191 utf8_bom)
  foreach(text docs/INSTALL.txt.in:INSTALL.txt docs/TOOLS.txt.in:TOOLS.txt
      LICENSE:LICENSE.txt docs/CHANGELOG.txt.in:CHANGELOG.txt)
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

  # Each zip's files, into a folder: the pack's by default (the DLL by
  # entry/), the tools zip's on request, packtool.exe by tools/packtool:
  # cmake --install build/windows --component tools
  set(install_PACK)
  set(install_TOOLS COMPONENT tools EXCLUDE_FROM_ALL)
  foreach(zip PACK TOOLS)
    set(texts ${ZEVIK_${zip}_FILES})
    list(FILTER texts EXCLUDE REGEX "[.](dll|exe)$")
    list(TRANSFORM texts PREPEND ${CMAKE_BINARY_DIR}/)
    install(FILES ${texts} DESTINATION . ${install_${zip}})
  endforeach()
  install(CODE "message(STATUS \"Installed the pack into \${CMAKE_INSTALL_PREFIX}\")")
endif()
