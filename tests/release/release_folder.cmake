# Checks what the release folder DIR holds after the build: after "--", the
# current zips; SHA256SUMS lists exactly those, and no zip of another version
# is left. Then, in a copy under OUT with stale zips of version 0.9 beside
# them, the build's two steps (SHA256SUMS, then the stale zips) leave the same.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../tools/release/args.cmake)

function(expect_release dir)
  set(expected "")
  foreach(zip IN LISTS ARGS)
    file(SHA256 ${dir}/${zip} hash)
    string(APPEND expected "${hash}  ${zip}\n")
  endforeach()
  file(READ ${dir}/SHA256SUMS sums)
  if(NOT sums STREQUAL expected)
    message(FATAL_ERROR "${dir}/SHA256SUMS holds\n${sums}not\n${expected}")
  endif()
  file(GLOB zips RELATIVE ${dir} ${dir}/Zevik11_ET-*.zip)
  list(SORT zips)
  set(current ${ARGS})
  list(SORT current)
  if(NOT zips STREQUAL current)
    message(FATAL_ERROR "${dir} holds the zips ${zips}, not only ${current}")
  endif()
endfunction()

expect_release(${DIR})

file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
foreach(zip IN LISTS ARGS)
  file(COPY_FILE ${DIR}/${zip} ${OUT}/${zip})
endforeach()
foreach(stale Zevik11_ET-0.9-win64.zip Zevik11_ET-0.9-tools-win64.zip)
  file(WRITE ${OUT}/${stale} "the release of another version")
endforeach()
file(WRITE ${OUT}/notes.zip "not the pack's")
foreach(step sha256sums stale_zips)
  execute_process(COMMAND ${CMAKE_COMMAND} -DDIR=${OUT}
      -P ${CMAKE_CURRENT_LIST_DIR}/../../tools/release/${step}.cmake -- ${ARGS}
    RESULT_VARIABLE status ERROR_VARIABLE log)
  if(status)
    message(FATAL_ERROR "${step}.cmake failed:\n${log}")
  endif()
endforeach()
expect_release(${OUT})
if(NOT EXISTS ${OUT}/notes.zip)
  message(FATAL_ERROR "the release step removed ${OUT}/notes.zip, which is not the pack's")
endif()
