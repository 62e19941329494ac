# Runs packtool.exe under Wine on WINDOWS_ARGS with standard output on
# /dev/full: it must end with status 2 and say, in one line, that it could not
# write.
execute_process(COMMAND ${WINE} ${WINDOWS_TOOL} ${WINDOWS_ARGS}
  OUTPUT_FILE /dev/full ERROR_VARIABLE err RESULT_VARIABLE status)
message(STATUS "packtool.exe ended with ${status}; standard error:\n${err}")
if(NOT status STREQUAL "2")
  message(FATAL_ERROR "expected status 2")
endif()
if(NOT err MATCHES "^packtool: cannot write the output: [^\n]*\n$")
  message(FATAL_ERROR "expected one line saying the output cannot be written")
endif()
