# Runs packtool.exe under Wine on WINDOWS_ARGS and packtool on NATIVE_ARGS:
# both must end with EXPECTED_STATUS and print the same, something, but for
# WINDOWS_ADDS, which the Windows tool's output must hold besides. Without
# NATIVE_ARGS, the Windows tool must end with EXPECTED_STATUS, print nothing,
# and say on standard error what EXPECTED_ERROR matches. Both run in CWD when
# it is given; RENAME (Windows name;native name) turns the pack's file name
# in the Windows tool's output into the native one's.
set(cwd)
if(DEFINED CWD)
  set(cwd WORKING_DIRECTORY ${CWD})
endif()
execute_process(COMMAND ${WINE} ${WINDOWS_TOOL} ${WINDOWS_ARGS} ${cwd}
  OUTPUT_VARIABLE windows_out ERROR_VARIABLE windows_err RESULT_VARIABLE windows_status)
message(STATUS "packtool.exe ended with ${windows_status}; standard error:\n${windows_err}")

if(NOT DEFINED NATIVE_ARGS)
  if(NOT windows_status STREQUAL EXPECTED_STATUS OR NOT windows_out STREQUAL "")
    message(FATAL_ERROR "expected status ${EXPECTED_STATUS} and no output, got:\n${windows_out}")
  endif()
  if(NOT windows_err MATCHES "${EXPECTED_ERROR}")
    message(FATAL_ERROR "standard error does not say \"${EXPECTED_ERROR}\"")
  endif()
  return()
endif()

execute_process(COMMAND ${NATIVE_TOOL} ${NATIVE_ARGS} ${cwd}
  OUTPUT_VARIABLE native_out RESULT_VARIABLE native_status)
if(NOT windows_status STREQUAL EXPECTED_STATUS OR NOT native_status STREQUAL EXPECTED_STATUS)
  message(FATAL_ERROR "packtool ended with ${native_status}, packtool.exe with ${windows_status}, "
    "not ${EXPECTED_STATUS}")
endif()
if(DEFINED WINDOWS_ADDS)
  string(FIND "${windows_out}" "${WINDOWS_ADDS}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "packtool.exe does not say \"${WINDOWS_ADDS}\":\n${windows_out}")
  endif()
  string(REPLACE "${WINDOWS_ADDS}" "" windows_out "${windows_out}")
endif()
if(DEFINED RENAME)
  list(GET RENAME 0 windows_name)
  list(GET RENAME 1 native_name)
  string(REPLACE "${windows_name}" "${native_name}" windows_out "${windows_out}")
endif()
if(native_out STREQUAL "")
  message(FATAL_ERROR "packtool printed nothing to compare")
endif()
if(NOT windows_out STREQUAL native_out)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/native.out "${native_out}")
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/windows.out "${windows_out}")
  message(FATAL_ERROR "the outputs differ: compare native.out and windows.out in ${CMAKE_CURRENT_BINARY_DIR}")
endif()
string(LENGTH "${windows_out}" bytes)
message(STATUS "both printed the same ${bytes} bytes")
