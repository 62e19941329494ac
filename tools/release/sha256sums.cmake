# Writes DIR/SHA256SUMS over the zips named after "--", as sha256sum writes
# it: those zips and no other.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/args.cmake)

set(sums "")
foreach(zip IN LISTS ARGS)
  file(SHA256 ${DIR}/${zip} hash)
  string(APPEND sums "${hash}  ${zip}\n")
endforeach()
file(WRITE ${DIR}/SHA256SUMS "${sums}")
