# The tools zip's packtool.exe checks the zip's own PO file with no sources:
# a trailing space planted in its first translation is the finding the Linux
# dry run makes of the same file against the tree the zip was made from,
# line for line, the Windows tool adding only that it spells nothing. With
# TREE, both are given a copy of the tree whose text of that entry changed
# since the export, and both judge by the copy, not by the release's record.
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
set(expected "the msgstr ends with a space")
set(judge ${SOURCE_DIR})
set(windows_dir "")
if(TREE)
  # what the tree's check reads, the planted entry's table text changed to digits,
  # which no dictionary is asked about
  set(judge ${STAGE}/tree)
  set(windows_dir ${judge})
  foreach(part catalogue entry lib/catalogue lib/conventions lib/spell docs)
    get_filename_component(parent ${judge}/${part} DIRECTORY)
    file(COPY ${SOURCE_DIR}/${part} DESTINATION ${parent})
  endforeach()
  file(COPY ${SOURCE_DIR}/Zevik11_ET.def DESTINATION ${judge})
  string(REGEX MATCH "\nmsgctxt \"([A-Za-z0-9_]+)\"\nmsgid \"[^\"\n]*\"${first}" entry "${po}")
  set(key ${CMAKE_MATCH_1})
  file(GLOB tables ${judge}/catalogue/*.def ${judge}/entry/*.def)
  foreach(table ${tables})
    file(READ ${table} content)
    string(REGEX REPLACE "\\(${key}, u\"[^\"]*\"" "(${key}, u\"2005\"" changed "${content}")
    file(WRITE ${table} "${changed}")
  endforeach()
  set(expected "${key}: the table's text changed since the export, to \"2005\"")
endif()

# without DIR the release's compiled record judges; with one, that tree
execute_process(COMMAND ${WINE} ${STAGE}/packtool.exe import --dry-run planted.po ${windows_dir}
  WORKING_DIRECTORY ${STAGE} OUTPUT_VARIABLE windows_out ERROR_VARIABLE windows_err
  RESULT_VARIABLE windows_status)
execute_process(COMMAND ${NATIVE_TOOL} import --dry-run planted.po ${judge}
  WORKING_DIRECTORY ${STAGE} OUTPUT_VARIABLE native_out RESULT_VARIABLE native_status)
message(STATUS "packtool.exe ended with ${windows_status}:\n${windows_out}${windows_err}")
if(NOT windows_status EQUAL 1 OR NOT native_status EQUAL 1)
  message(FATAL_ERROR "packtool ended with ${native_status}, packtool.exe with ${windows_status}, "
    "not 1 (a finding)")
endif()
string(FIND "${windows_out}" "${expected}" found)
if(found EQUAL -1)
  message(FATAL_ERROR "packtool.exe does not say \"${expected}\"")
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
