# Fails, naming the file and the include, when a source file includes a
# header from a folder of src/ that is not on a floor below its own.
#
#   cmake -DSOURCE_DIR=<repo>/src -DFLOORS="platform;settings;...;app;cli"
#         -DSHARED_FLOOR="burn;trackprops;options;tools;browser" -P CheckFloors.cmake
#
# FLOORS lists the folders lowest first. The folders in SHARED_FLOOR stand on
# one floor together (the window folders): they may use what lies below them
# but never each other.

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR OR NOT FLOORS)
  message(FATAL_ERROR "CheckFloors.cmake needs SOURCE_DIR and FLOORS")
endif()

# Floor number of each folder; the shared floor takes the number of its first
# folder in FLOORS.
set(level 0)
set(shared_level "")
foreach(folder IN LISTS FLOORS)
  if(folder IN_LIST SHARED_FLOOR)
    if(shared_level STREQUAL "")
      set(shared_level ${level})
      math(EXPR level "${level} + 1")
    endif()
    set(floor_${folder} ${shared_level})
  else()
    set(floor_${folder} ${level})
    math(EXPR level "${level} + 1")
  endif()
endforeach()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
list(SORT sources)
set(violations 0)
foreach(source IN LISTS sources)
  string(REGEX MATCH "^[^/]+" own "${source}")
  if(NOT DEFINED floor_${own})
    message(SEND_ERROR "src/${source}: folder '${own}' is not on any floor; add it to VANTREL_SUBSYSTEMS")
    math(EXPR violations "${violations} + 1")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" header "${line}")
    string(REGEX MATCH "^[^/]+" other "${header}")
    if(other STREQUAL header OR other STREQUAL own OR NOT DEFINED floor_${other})
      continue() # a file of its own folder, or not one of src/'s folders
    endif()
    if(NOT floor_${other} LESS floor_${own})
      if(floor_${other} EQUAL floor_${own})
        set(why "window folders never include each other")
      else()
        set(why "'${other}' stands above '${own}'")
      endif()
      message(SEND_ERROR "src/${source}: #include \"${header}\": ${why}")
      math(EXPR violations "${violations} + 1")
    endif()
  endforeach()
endforeach()

if(violations GREATER 0)
  message(FATAL_ERROR "${violations} include(s) break the floors of src/")
endif()
list(LENGTH sources count)
message(STATUS "floors of src/ hold: ${count} files checked")
