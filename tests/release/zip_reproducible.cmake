# Makes the pack's zip from the files named after "--" twice, each time from a
# copy in a folder of its own whose files have other times and modes, in
# another time zone, and checks the two zips are the same bytes; a third with
# another SOURCE_DATE_EPOCH must differ, since the epoch is the entries' time.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../tools/release/args.cmake)
file(REMOVE_RECURSE ${OUT})

function(make_zip build epoch time_zone mode file_time)
  set(in ${OUT}/${build}/in)
  file(MAKE_DIRECTORY ${in})
  foreach(name IN LISTS ARGS)
    file(COPY_FILE ${FROM}/${name} ${in}/${name})
    file(CHMOD ${in}/${name} PERMISSIONS ${mode})
  endforeach()
  execute_process(COMMAND touch -d ${file_time} -- ${ARGS} WORKING_DIRECTORY ${in})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch} TZ=${time_zone}
      ${CMAKE_COMMAND} -DZIP_PROGRAM=${ZIP_PROGRAM} -DFROM=${in} -DSTAGE=${OUT}/${build}/stage
      -DZIP=${OUT}/${build}/pack.zip -P ${MAKE_ZIP} -- ${ARGS}
    RESULT_VARIABLE status ERROR_VARIABLE log)
  if(status)
    message(FATAL_ERROR "build ${build} made no zip:\n${log}")
  endif()
endfunction()

make_zip(one 1767225600 UTC "OWNER_READ;OWNER_WRITE" now)
make_zip(two 1767225600 Pacific/Auckland "OWNER_READ;OWNER_WRITE;OWNER_EXECUTE;GROUP_READ;GROUP_EXECUTE;WORLD_READ;WORLD_EXECUTE" 2001-02-03)
make_zip(three 1767312000 UTC "OWNER_READ;OWNER_WRITE" now)

execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/one/pack.zip ${OUT}/two/pack.zip
  RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "two builds of the same files made different zips: "
    "${OUT}/one/pack.zip and ${OUT}/two/pack.zip")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/one/pack.zip ${OUT}/three/pack.zip
  RESULT_VARIABLE differ)
if(NOT differ)
  message(FATAL_ERROR "another SOURCE_DATE_EPOCH made the same zip: the entries' times are not it")
endif()
