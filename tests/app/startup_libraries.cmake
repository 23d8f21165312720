# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when the reader names a library among those the dynamic linker loads at exec that only
# recitations need (it opens them on the first clip). Run with -DPROGRAM=... -DLATER="lib;lib".
execute_process(COMMAND readelf --dynamic ${PROGRAM} OUTPUT_VARIABLE dynamic RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "readelf could not read ${PROGRAM}")
endif()
foreach(library IN LISTS LATER)
  if(dynamic MATCHES "\\(NEEDED\\)[^\n]*\\[${library}\\.so")
    message(FATAL_ERROR "${PROGRAM} loads ${library} at start-up")
  endif()
endforeach()
if(NOT dynamic MATCHES "\\(NEEDED\\)[^\n]*\\[libQt6Widgets\\.so")
  message(FATAL_ERROR "no libraries found in the dynamic section of ${PROGRAM}")
endif()
