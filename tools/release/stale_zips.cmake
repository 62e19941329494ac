# Removes from DIR the pack's zips other than those named after "--": the
# zips of another version, left by an earlier build or copied in. Run by
# every build, so the folder holds the current release and nothing older.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/args.cmake)

file(GLOB zips RELATIVE ${DIR} ${DIR}/Zevik11_ET-*.zip)
list(REMOVE_ITEM zips ${ARGS})
foreach(old IN LISTS zips)
  file(REMOVE ${DIR}/${old})
  message(STATUS "Removed ${old}, the zip of another version")
endforeach()
