# Runs the native build's gate GATE over SOURCE_DIR for the cross build, and
# touches STAMP when it passes. A tree with a finding makes no release: the
# build stops, and the zips and SHA256SUMS in DIR, made from an earlier tree,
# go too, so none is taken for this tree's.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${GATE} ${SOURCE_DIR} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(GLOB release ${DIR}/Zevik11_ET-*.zip)
  file(REMOVE ${release} ${DIR}/SHA256SUMS ${STAMP})
  message(FATAL_ERROR "the gate refused the catalogue (${status}): no release is made")
endif()
file(TOUCH ${STAMP})
