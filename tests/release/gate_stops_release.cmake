# A tree with a finding makes no Windows release. In a copy under OUT of the
# sources (SOURCE_DIR, built in BINARY_DIR), whose GetTrMnuFile ends with a
# space, the cross build (given the native build's GATE and PACKTOOL) fails at
# the gate with the finding's line, makes no DLL, PO, zip or SHA256SUMS, and
# takes away the zips (after "--") and SHA256SUMS an earlier tree's build
# left. The sources themselves are only read.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../tools/release/args.cmake)
file(REMOVE_RECURSE ${OUT})
set(tree ${OUT}/tree)
set(build ${OUT}/windows)

# the sources, without git's data and the builds (those .gitignore names, and this one)
file(GLOB entries RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
list(FILTER entries EXCLUDE REGEX "^([.]git|build|build-.*|old)$")
file(RELATIVE_PATH binary ${SOURCE_DIR} ${BINARY_DIR})
string(REGEX REPLACE "/.*" "" binary "${binary}")
list(REMOVE_ITEM entries "${binary}")
file(MAKE_DIRECTORY ${tree})
foreach(entry IN LISTS entries)
  file(COPY ${SOURCE_DIR}/${entry} DESTINATION ${tree})
endforeach()

set(table ${tree}/catalogue/menu_file_edit_selection.def)
file(READ ${table} text)
string(FIND "${text}" "HOST(GetTrMnuFile, u\"Fail\"" at)
if(at LESS 0)
  message(FATAL_ERROR "no line HOST(GetTrMnuFile, u\"Fail\" in ${table} to plant a finding in")
endif()
string(REPLACE "HOST(GetTrMnuFile, u\"Fail\"" "HOST(GetTrMnuFile, u\"Fail \"" text "${text}")
file(WRITE ${table} "${text}")

file(MAKE_DIRECTORY ${build})
foreach(earlier IN LISTS ARGS ITEMS SHA256SUMS)
  file(WRITE ${build}/${earlier} "an earlier tree's release")
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -S ${tree} -B ${build}
    -DCMAKE_TOOLCHAIN_FILE=${tree}/cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release
    -DZEVIK_NATIVE_GATE=${GATE} -DZEVIK_NATIVE_PACKTOOL=${PACKTOOL}
  RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(status)
  message(FATAL_ERROR "the cross build of the copy could not be configured:\n${log}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} --target release --parallel 4
  RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT status)
  message(FATAL_ERROR "the cross build made a release from a tree with a finding:\n${log}")
endif()
if(NOT log MATCHES "catalogue/menu_file_edit_selection.def:[0-9]+:[^\n]* GetTrMnuFile: text ends with a space")
  message(FATAL_ERROR "the cross build failed, but not at the gate's finding:\n${log}")
endif()
foreach(made IN LISTS ARGS ITEMS SHA256SUMS Zevik11_ET.dll Zevik11_ET.po)
  if(EXISTS ${build}/${made})
    message(FATAL_ERROR "a tree with a finding left ${made} in ${build}")
  endif()
endforeach()
file(REMOVE_RECURSE ${OUT})
