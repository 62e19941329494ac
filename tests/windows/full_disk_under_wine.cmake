# Runs packtool.exe under Wine on WINDOWS_ARGS with standard output on a full
# device made in DEVICE_DIR (never the machine's own): it must end with status
# 2 and say, in one line, that it could not write. Skipped where no device
# can be made.
file(REMOVE_RECURSE ${DEVICE_DIR})
file(MAKE_DIRECTORY ${DEVICE_DIR})
set(full ${DEVICE_DIR}/full)
execute_process(COMMAND mknod ${full} c 1 7 RESULT_VARIABLE made ERROR_QUIET)
# a nodev file system makes the node but refuses it
execute_process(COMMAND sh -c "printf x | dd of=\"$0\" status=none" ${full} ERROR_VARIABLE said)
if(NOT made EQUAL 0 OR NOT said MATCHES "No space left")
  file(REMOVE_RECURSE ${DEVICE_DIR})
  message("SKIPPED: cannot make a full device of the test's own in ${DEVICE_DIR}")
  return()
endif()
execute_process(COMMAND ${WINE} ${WINDOWS_TOOL} ${WINDOWS_ARGS}
  OUTPUT_FILE ${full} ERROR_VARIABLE err RESULT_VARIABLE status)
file(REMOVE_RECURSE ${DEVICE_DIR})
message(STATUS "packtool.exe ended with ${status}; standard error:\n${err}")
if(NOT status STREQUAL "2")
  message(FATAL_ERROR "expected status 2")
endif()
if(NOT err MATCHES "^packtool: cannot write the output: [^\n]*\n$")
  message(FATAL_ERROR "expected one line saying the output cannot be written")
endif()
