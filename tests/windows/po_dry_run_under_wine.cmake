# The tools zip's packtool.exe checks the zip's own PO file with no sources
# (or, given WINDOWS_DIR, against that tree): a trailing space planted in its
# first translation is the finding the Linux dry run makes of the same file
# against the tree the zip was made from, line for line, the Windows tool
# adding only that it spells nothing.
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar x ${ZIP} WORKING_DIRECTORY ${STAGE}
  RESULT_VARIABLE unpacked)
if(NOT unpacked EQUAL 0 OR NOT EXISTS ${STAGE}/packtool.exe OR NOT EXISTS ${STAGE}/Zevik11_ET.po)
  message(FATAL_ERROR "${ZIP} does not unpack to packtool.exe and Zevik11_ET.po")
endif()
file(READ ${STAGE}/Zevik11_ET.po po)
# the header's msgstr is empty; the first entry's is the first that is not
string(REGEX MATCH "\nmsgstr \"([^\"\n]+)\"\n" first "${po}")
if(first STREQUAL "")
  message(FATAL_ERROR "the zip's PO file has no translation to plant a space in")
endif()
string(FIND "${po}" "${first}" at)
string(LENGTH "${first}" length)
string(SUBSTRING "${po}" 0 ${at} before)
math(EXPR after_at "${at} + ${length}")
string(SUBSTRING "${po}" ${after_at} -1 after)
file(WRITE ${STAGE}/planted.po "${before}\nmsgstr \"${CMAKE_MATCH_1} \"\n${after}")

# without DIR the release's compiled record judges; with one, that tree
execute_process(COMMAND ${WINE} ${STAGE}/packtool.exe import --dry-run planted.po ${WINDOWS_DIR}
  WORKING_DIRECTORY ${STAGE} OUTPUT_VARIABLE windows_out ERROR_VARIABLE windows_err
  RESULT_VARIABLE windows_status)
execute_process(COMMAND ${NATIVE_TOOL} import --dry-run planted.po ${SOURCE_DIR}
  WORKING_DIRECTORY ${STAGE} OUTPUT_VARIABLE native_out RESULT_VARIABLE native_status)
message(STATUS "packtool.exe ended with ${windows_status}:\n${windows_out}${windows_err}")
if(NOT windows_status EQUAL 1 OR NOT native_status EQUAL 1)
  message(FATAL_ERROR "packtool ended with ${native_status}, packtool.exe with ${windows_status}, "
    "not 1 (a finding)")
endif()
if(NOT windows_out MATCHES "planted.po:[0-9]+: [A-Za-z0-9]+: the msgstr ends with a space")
  message(FATAL_ERROR "packtool.exe does not find the trailing space")
endif()
set(unspelt " (spelling not checked: this tool has no spell checker)\n")
string(FIND "${windows_out}" "${unspelt}" said)
if(said EQUAL -1)
  message(FATAL_ERROR "packtool.exe's count line does not say that it spells nothing")
endif()
string(REPLACE "${unspelt}" "\n" windows_out "${windows_out}")
if(NOT windows_out STREQUAL native_out)
  message(FATAL_ERROR "the dry runs differ; packtool printed:\n${native_out}")
endif()
