# Tests that run a Windows program of the cross build under Wine, all in one
# Wine prefix of the build's own, made once before they run side by side.
find_program(WINE NAMES wine wine64 REQUIRED)
find_program(WINESERVER NAMES wineserver REQUIRED)
set(ZEVIK_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(ZEVIK_WINE_ENVIRONMENT
  "WINEPREFIX=${ZEVIK_WINE_PREFIX};WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=")

# As a program starts, Wine maps pages of its own at fixed addresses (the
# shared user data at 0x7ffe0000 among them). About one start in a thousand,
# address randomization has put something of the Unix side there first, and
# the program ends at once with status 1: "failed to map the shared user
# data: c0000018", which WINEDEBUG=-all keeps quiet. So every Wine program of
# the tests, the prefix's making included, runs through this script, with
# the addresses of one run the same as the next (setarch -R), as the fuzz
# targets do, where the system allows it; the programs Wine starts for it
# inherit that.
execute_process(COMMAND setarch -R true RESULT_VARIABLE randomized OUTPUT_QUIET ERROR_QUIET)
if(randomized EQUAL 0)
  set(same_addresses "setarch -R ")
else()
  set(same_addresses "")
endif()
set(ZEVIK_WINE_RUN ${CMAKE_BINARY_DIR}/wine_run)
file(WRITE ${CMAKE_BINARY_DIR}/wine_run.tmp "#!/bin/sh\nexec ${same_addresses}\"${WINE}\" \"$@\"\n")
file(COPY_FILE ${CMAKE_BINARY_DIR}/wine_run.tmp ${ZEVIK_WINE_RUN} ONLY_IF_DIFFERENT)
file(REMOVE ${CMAKE_BINARY_DIR}/wine_run.tmp)
file(CHMOD ${ZEVIK_WINE_RUN} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
  GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Starting and stopping Wine is most of what a Wine test costs: without a
# server, every program starts one and it ends when the program does. One
# server for the prefix, kept until the last Wine test is done, spares each
# test that. A server already running for the prefix (from a run that was cut
# short) is ended first, so the one kept is ours; ours ends by itself five
# minutes after its last program, should the run be cut short. Its standard
# streams go to a file: CTest waits for the streams of what a test starts.
set(wine_server_log ${CMAKE_BINARY_DIR}/wineserver.log)
add_test(NAME windows.wine_server_start COMMAND sh -c
  "mkdir -p \"$WINEPREFIX\" && { \"$0\" -k 2>/dev/null; \"$0\" -w && \"$0\" -p300; } \
</dev/null >\"$1\" 2>&1 || { cat \"$1\"; exit 1; }" ${WINESERVER} ${wine_server_log})
# the server may have ended already, after a pause longer than its five minutes
add_test(NAME windows.wine_server_stop COMMAND sh -c "\"$0\" -k 2>/dev/null; \"$0\" -w"
  ${WINESERVER})
set_tests_properties(windows.wine_server_start PROPERTIES FIXTURES_SETUP wine_prefix
  ENVIRONMENT "${ZEVIK_WINE_ENVIRONMENT}" TIMEOUT 60)
set_tests_properties(windows.wine_server_stop PROPERTIES FIXTURES_CLEANUP wine_prefix
  ENVIRONMENT "${ZEVIK_WINE_ENVIRONMENT}" TIMEOUT 60)

# Making the prefix starts Wine's own services, which live as long as the
# server: their streams go to a file too.
set(wine_prefix_log ${CMAKE_BINARY_DIR}/wineprefix.log)
add_test(NAME windows.prefix COMMAND sh -c
  "\"$0\" wineboot --init </dev/null >\"$1\" 2>&1 || { cat \"$1\"; exit 1; }"
  ${ZEVIK_WINE_RUN} ${wine_prefix_log})
set_tests_properties(windows.prefix PROPERTIES FIXTURES_SETUP wine_prefix
  DEPENDS windows.wine_server_start ENVIRONMENT "${ZEVIK_WINE_ENVIRONMENT}" TIMEOUT 300)

# Tests that run a Windows program: in the prefix, once it is made.
function(run_under_wine)
  set_tests_properties(${ARGN} PROPERTIES FIXTURES_REQUIRED wine_prefix
    ENVIRONMENT "${ZEVIK_WINE_ENVIRONMENT}" TIMEOUT 300)
endfunction()
