# Runs packtool.exe under Wine on WINDOWS_ARGS into a pipe whose reader reads
# nothing and ends at once, as `| head` would once it has its lines; the
# output is larger than a pipe holds, so the tool always meets it closed. It
# must end with EXPECTED_STATUS, as the Linux tool does, and say nothing.
execute_process(COMMAND ${WINE} ${WINDOWS_TOOL} ${WINDOWS_ARGS} COMMAND true
  ERROR_VARIABLE err RESULTS_VARIABLE statuses)
list(GET statuses 0 status)
message(STATUS "packtool.exe ended with ${status}; standard error:\n${err}")
if(NOT status STREQUAL EXPECTED_STATUS OR NOT err STREQUAL "")
  message(FATAL_ERROR "expected status ${EXPECTED_STATUS} and nothing on standard error")
endif()
