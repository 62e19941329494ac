# Links SOURCE as the pack is linked (the compiler CXX, the link options after
# "--", cmake/pack.ld among them) once clean and once for each fault: the
# clean one links, and each fault stops the link with pack.ld's ASSERT message.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../tools/release/args.cmake)

file(READ ${SCRIPT} script)
if(NOT script MATCHES "ASSERT\\([^\"]*\"([^\"]+)\"\\)")
  message(FATAL_ERROR "${SCRIPT} holds no ASSERT with a message")
endif()
set(message "${CMAKE_MATCH_1}")

file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
foreach(fault CLEAN CONSTRUCTOR CRT TLS IMPORT)
  set(libraries "")
  if(fault STREQUAL "IMPORT")
    set(libraries -lkernel32) # what the import is resolved from
  endif()
  execute_process(COMMAND ${CXX} -std=c++20 -O2 -shared -ffreestanding -fno-exceptions
      -fno-asynchronous-unwind-tables -DZEVIK_FAULT_${fault} ${ARGS}
      -o ${OUT}/${fault}.dll ${SOURCE} ${libraries}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE log)
  string(FIND "${out}${log}" "${message}" said)
  if(fault STREQUAL "CLEAN" AND status)
    message(FATAL_ERROR "the clean entry does not link with ${SCRIPT}:\n${log}")
  elseif(NOT fault STREQUAL "CLEAN" AND (NOT status OR said LESS 0))
    message(FATAL_ERROR "an entry with a ${fault} section links with ${SCRIPT}, or fails "
      "without its message \"${message}\" (status ${status}):\n${out}${log}")
  endif()
endforeach()
