# Every row of a table of test properties takes effect: each test that a
# row's pattern names is given the row's value by the script that gives the
# discovered tests their properties, and each row names a test. The two
# scripts CTest reads are read here, with CTest's two commands recording what
# they are asked, so that nothing of a test run is touched. Given TESTS (the
# discovered tests' script), PROPERTIES (the properties' script) and, for
# each property, its rows PATTERN=VALUE as -D<PROPERTY>=row;row...
cmake_minimum_required(VERSION 3.25)
function(add_test)
endfunction()
function(set_tests_properties)
endfunction()
include(${TESTS}) # sets pack_tests_TESTS
# NAME PROPERTIES P1 V1 P2 V2...: each value kept as a global property
function(set_tests_properties test keyword)
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs property value)
    set_property(GLOBAL PROPERTY "given ${property} ${test}" "${value}")
  endwhile()
endfunction()
include(${PROPERTIES})

set(faults "")
foreach(property IN ITEMS PROCESSORS COST)
  foreach(row IN LISTS ${property})
    string(REGEX MATCH "^(.*)=([0-9]+)$" row "${row}")
    set(pattern "${CMAKE_MATCH_1}")
    set(value "${CMAKE_MATCH_2}")
    set(named 0)
    foreach(test IN LISTS pack_tests_TESTS)
      if(test MATCHES "${pattern}")
        math(EXPR named "${named} + 1")
        get_property(given GLOBAL PROPERTY "given ${property} ${test}")
        if(NOT given STREQUAL value)
          string(APPEND faults "\n  ${test}: ${property} is '${given}', its row says ${value}")
        endif()
      endif()
    endforeach()
    if(named EQUAL 0)
      string(APPEND faults "\n  the ${property} row ${pattern} names no test")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "rows of test properties that take no effect:${faults}")
endif()
