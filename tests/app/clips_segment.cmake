# SPDX-License-Identifier: GPL-3.0-or-later
# Fails unless the reader's clips begin a loadable segment of their own, apart in address from
# the one before it, so that the kernel maps them apart from the pictures and texts (and maps none
# of their pages while those are read). Run with -DPROGRAM=...
execute_process(COMMAND readelf --wide --section-headers ${PROGRAM}
  OUTPUT_VARIABLE sections RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "readelf could not read ${PROGRAM}")
endif()
if(NOT sections MATCHES "nadrasil_clips +PROGBITS +0*([0-9a-f]+) ")
  message(FATAL_ERROR "${PROGRAM} has no section of clips")
endif()
math(EXPR clips "0x${CMAKE_MATCH_1}")

execute_process(COMMAND readelf --wide --program-headers ${PROGRAM} OUTPUT_VARIABLE segments)
string(REGEX MATCHALL "LOAD +0x[0-9a-f]+ 0x[0-9a-f]+ 0x[0-9a-f]+ 0x[0-9a-f]+ 0x[0-9a-f]+"
  loads "${segments}")
set(previous_end -1)
set(found FALSE)
foreach(load IN LISTS loads)
  string(REGEX MATCH "LOAD +0x[0-9a-f]+ (0x[0-9a-f]+) 0x[0-9a-f]+ 0x[0-9a-f]+ (0x[0-9a-f]+)" _ "${load}")
  math(EXPR start "${CMAKE_MATCH_1}")
  math(EXPR end "${CMAKE_MATCH_1} + ${CMAKE_MATCH_2}")
  if(start EQUAL clips)
    set(found TRUE)
    # Mappings are whole pages: the segment before must end at least a page short of the clips.
    math(EXPR previous_page_end "(${previous_end} + 4095) / 4096 * 4096")
    if(NOT previous_page_end LESS clips)
      message(FATAL_ERROR "the clips' segment follows the one before it without a gap")
    endif()
  endif()
  set(previous_end ${end})
endforeach()
if(NOT found)
  message(FATAL_ERROR "no loadable segment of ${PROGRAM} begins with its clips")
endif()
