# Writes DIR/SHA256SUMS over the zips named after "--", as sha256sum writes
# it, and removes the pack's zips of any other version from DIR.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/args.cmake)

set(sums "")
foreach(zip IN LISTS ARGS)
  file(SHA256 ${DIR}/${zip} hash)
  string(APPEND sums "${hash}  ${zip}\n")
endforeach()
file(WRITE ${DIR}/SHA256SUMS "${sums}")

file(GLOB zips RELATIVE ${DIR} ${DIR}/Zevik11_ET-*.zip)
list(REMOVE_ITEM zips ${ARGS})
foreach(old IN LISTS zips)
  file(REMOVE ${DIR}/${old})
  message(STATUS "Removed ${old}, the zip of another version")
endforeach()
