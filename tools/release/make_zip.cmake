# Makes the zip ZIP of the files named after "--", taken from the folder FROM,
# in that order. Nothing of the machine or the hour gets in: every entry has
# the mode 644 and the time epoch.cmake gives (SOURCE_DATE_EPOCH, else the
# last commit's), and zip -X writes no extra fields (they would carry times
# and the owner's ids). The same inputs give the same bytes.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/args.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/epoch.cmake)

file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
foreach(name IN LISTS ARGS)
  file(COPY_FILE ${FROM}/${name} ${STAGE}/${name})
  file(CHMOD ${STAGE}/${name} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
execute_process(COMMAND touch -d @${epoch} -- ${ARGS} WORKING_DIRECTORY ${STAGE}
  RESULT_VARIABLE status)
if(status)
  message(FATAL_ERROR "touch could not set the times in ${STAGE}")
endif()
# zip writes a DOS time, in the local time zone
file(REMOVE ${ZIP}.part)
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC
    ${ZIP_PROGRAM} -X -D -q -9 ${ZIP}.part ${ARGS}
  WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE status)
if(status)
  message(FATAL_ERROR "zip could not make ${ZIP}")
endif()
file(RENAME ${ZIP}.part ${ZIP})
