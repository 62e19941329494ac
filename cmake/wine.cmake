# Tests that run a Windows program of the cross build under Wine, all in one
# Wine prefix of the build's own, made once before they run side by side.
find_program(WINE NAMES wine wine64 REQUIRED)
find_program(WINESERVER NAMES wineserver REQUIRED)
set(ZEVIK_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(ZEVIK_WINE_ENVIRONMENT
  "WINEPREFIX=${ZEVIK_WINE_PREFIX};WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=")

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
  ${WINE} ${wine_prefix_log})
set_tests_properties(windows.prefix PROPERTIES FIXTURES_SETUP wine_prefix
  DEPENDS windows.wine_server_start ENVIRONMENT "${ZEVIK_WINE_ENVIRONMENT}" TIMEOUT 300)

# Tests that run a Windows program: in the prefix, once it is made.
function(run_under_wine)
  set_tests_properties(${ARGN} PROPERTIES FIXTURES_REQUIRED wine_prefix
    ENVIRONMENT "${ZEVIK_WINE_ENVIRONMENT}" TIMEOUT 300)
endfunction()
