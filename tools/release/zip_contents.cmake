# Makes the release archive from the cross build WINDOWS_DIR into OUT, as
# build.sh does, and checks that it holds just the built DLL and the install note.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${CMAKE_CPACK_COMMAND} --config ${WINDOWS_DIR}/CPackConfig.cmake -B ${OUT}
  RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(status OR NOT EXISTS ${OUT}/${ZIP})
  message(FATAL_ERROR "cpack made no ${ZIP}:\n${log}")
endif()

file(MAKE_DIRECTORY ${OUT}/unpacked)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${OUT}/${ZIP} WORKING_DIRECTORY ${OUT}/unpacked)
file(GLOB_RECURSE files RELATIVE ${OUT}/unpacked ${OUT}/unpacked/*)
list(SORT files)
if(NOT files STREQUAL "INSTALL.txt;Zevik11_ET.dll")
  message(FATAL_ERROR "${ZIP} holds ${files}, not INSTALL.txt and Zevik11_ET.dll")
endif()
file(SHA256 ${OUT}/unpacked/Zevik11_ET.dll packed)
file(SHA256 ${WINDOWS_DIR}/Zevik11_ET.dll built)
if(NOT packed STREQUAL built)
  message(FATAL_ERROR "the DLL in ${ZIP} is not the one the build made")
endif()
file(READ ${OUT}/unpacked/INSTALL.txt note)
file(READ ${OUT}/unpacked/INSTALL.txt bytes HEX) # the text read drops carriage returns
if(NOT note MATCHES "Paigaldamine" OR NOT note MATCHES "Installing" OR NOT bytes MATCHES "0d0a")
  message(FATAL_ERROR "INSTALL.txt is not the note in Estonian and English, with Windows line ends")
endif()
