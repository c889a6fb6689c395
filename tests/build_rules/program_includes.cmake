# A program uses the console through its public headers only: no file in a
# program's folder may include a header of the console's inside, by whatever path
# it takes there ("../console/screen/screen.h", <../../screen/screen.h> through
# console/include/console, an absolute path, a bare name through an include folder added
# to the program). Each include is resolved as the compiler would: a quoted one
# first beside the including file, then, like an angle one, in the program's
# include folders in order.
#
#   cmake -DCONSOLE_DIR=<the console folder> -DPROGRAM_DIR=<the program's folder>
#         "-DINCLUDE_DIRS=<its include folders>" -P program_includes.cmake
#
# Fails naming each such include.
cmake_minimum_required(VERSION 3.25)

foreach(variable CONSOLE_DIR PROGRAM_DIR INCLUDE_DIRS)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "${variable} is not set")
  endif()
endforeach()

file(REAL_PATH "${CONSOLE_DIR}" console_dir)
file(REAL_PATH "${CONSOLE_DIR}/include" public_dir)

# Where the compiler finds `included` (as written between the quotes or angle
# brackets) from a file in `file_dir`: its real path in `result`, empty when it
# is in none of those folders (a system header).
function(resolve_include included quoted file_dir result)
  set(${result} "" PARENT_SCOPE)
  set(candidates "")
  if(IS_ABSOLUTE "${included}")
    list(APPEND candidates "${included}")
  else()
    if(quoted)
      list(APPEND candidates "${file_dir}/${included}")
    endif()
    foreach(dir ${INCLUDE_DIRS})
      list(APPEND candidates "${dir}/${included}")
    endforeach()
  endif()
  foreach(candidate ${candidates})
    if(EXISTS "${candidate}" AND NOT IS_DIRECTORY "${candidate}")
      file(REAL_PATH "${candidate}" found)
      set(${result} "${found}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

file(GLOB_RECURSE sources LIST_DIRECTORIES false
     "${PROGRAM_DIR}/*.h" "${PROGRAM_DIR}/*.hh" "${PROGRAM_DIR}/*.hpp" "${PROGRAM_DIR}/*.inc"
     "${PROGRAM_DIR}/*.c" "${PROGRAM_DIR}/*.cc" "${PROGRAM_DIR}/*.cpp" "${PROGRAM_DIR}/*.cxx")
set(refused "")
foreach(source ${sources})
  get_filename_component(source_dir "${source}" DIRECTORY)
  file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${lines})
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
      continue()
    endif()
    set(delimiter "${CMAKE_MATCH_1}")
    set(included "${CMAKE_MATCH_2}")
    if(delimiter STREQUAL "\"")
      set(quoted TRUE)
    else()
      set(quoted FALSE)
    endif()
    resolve_include("${included}" ${quoted} "${source_dir}" found)
    string(FIND "${found}" "${console_dir}/" in_console)
    string(FIND "${found}" "${public_dir}/" in_public)
    if(in_console EQUAL 0 AND NOT in_public EQUAL 0)
      string(APPEND refused "\n  ${source}: #include ${delimiter}${included}: ${found}")
    endif()
  endforeach()
endforeach()

if(refused)
  message(FATAL_ERROR "a program includes the console's private headers, "
                      "where it may use console/include only:${refused}")
endif()
