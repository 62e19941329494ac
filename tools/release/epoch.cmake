# The time the zips' entries carry, as `epoch`: SOURCE_DATE_EPOCH, else the
# last commit's time in SOURCE_DIR (with GIT), else a fixed date. Run as a
# script with -DSTAMP=FILE, it writes the epoch there when it changed, so the
# zips follow a new commit even when none of their files changed.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch $ENV{SOURCE_DATE_EPOCH})
elseif(GIT AND EXISTS ${SOURCE_DIR}/.git)
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} log -1 --format=%ct
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT epoch)
  set(epoch 1767225600) # 2026-01-01 00:00 UTC
endif()
# a zip's times start in 1980
if(NOT epoch MATCHES "^[0-9]+$" OR epoch LESS 315532800)
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is ${epoch}, not seconds since 1970 from 1980 on")
endif()

if(STAMP)
  file(CONFIGURE OUTPUT ${STAMP} CONTENT "${epoch}\n")
endif()
