# Fails, naming the library, when PROGRAM links a library of the windows.
#
#   cmake -DPROGRAM=<path to vantrel-cli> -P CheckLinkedLibraries.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT PROGRAM OR NOT EXISTS "${PROGRAM}")
  message(FATAL_ERROR "CheckLinkedLibraries.cmake needs PROGRAM, an existing file (got '${PROGRAM}')")
endif()
find_program(LDD ldd REQUIRED)
execute_process(COMMAND ${LDD} "${PROGRAM}" OUTPUT_VARIABLE linked ERROR_VARIABLE errors
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ldd ${PROGRAM} failed (${result}): ${errors}")
endif()
# The program does link Qt Core: without it in the list, ldd saw something else.
if(NOT linked MATCHES "libQt6Core")
  message(FATAL_ERROR "ldd ${PROGRAM} lists no libQt6Core; its output was:\n${linked}")
endif()
set(found "")
foreach(library libQt6Widgets libQt6Gui libQt6Multimedia libQt6DBus)
  if(linked MATCHES "${library}[.]")
    list(APPEND found ${library})
  endif()
endforeach()
if(found)
  message(FATAL_ERROR "${PROGRAM} links ${found}; ldd lists:\n${linked}")
endif()
message(STATUS "${PROGRAM} links no widget, GUI, multimedia or D-Bus library")
