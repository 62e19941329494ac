# Tests that run a Windows program of the cross build under Wine, all in one
# Wine prefix of the build's own, made once before they run side by side.
find_program(WINE NAMES wine wine64 REQUIRED)
set(ZEVIK_WINE_ENVIRONMENT
  "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=")

add_test(NAME windows.prefix COMMAND ${WINE} wineboot --init)
set_tests_properties(windows.prefix PROPERTIES FIXTURES_SETUP wine_prefix
  ENVIRONMENT "${ZEVIK_WINE_ENVIRONMENT}" TIMEOUT 300)

# Tests that run a Windows program: in the prefix, once it is made.
function(run_under_wine)
  set_tests_properties(${ARGN} PROPERTIES FIXTURES_REQUIRED wine_prefix
    ENVIRONMENT "${ZEVIK_WINE_ENVIRONMENT}" TIMEOUT 300)
endfunction()
