# The program include check on small made-up program folders: each path to a
# private console header is refused, the public header, the program's own and
# the system's are let through.
#
#   cmake -DCONSOLE_DIR=<the console folder> -DCHECK=<program_includes.cmake>
#         -DWORK_DIR=<a scratch folder> -P program_includes_test.cmake
cmake_minimum_required(VERSION 3.25)

# A private header: any outside console/include, included by its folder from the
# console's root ("screen/screen.h") or by its name from its folder.
file(GLOB_RECURSE private_headers "${CONSOLE_DIR}/*.h")
list(FILTER private_headers EXCLUDE REGEX "^${CONSOLE_DIR}/include/")
list(GET private_headers 0 private_header)
get_filename_component(header_name "${private_header}" NAME)
get_filename_component(header_dir "${private_header}" DIRECTORY)
file(RELATIVE_PATH header_path "${CONSOLE_DIR}" "${private_header}")
file(REMOVE_RECURSE "${WORK_DIR}")

# Writes a program folder holding `file` with `text`, runs the check on it, and
# records a failure unless the check's verdict is `expected` (refused or accepted).
set(failures "")
function(expect_verdict name expected file text extra_include_dir)
  set(program_dir "${WORK_DIR}/${name}")
  file(WRITE "${program_dir}/${file}" "${text}\n")
  file(WRITE "${program_dir}/own.h" "#pragma once\n")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DCONSOLE_DIR=${CONSOLE_DIR} -DPROGRAM_DIR=${program_dir}
            "-DINCLUDE_DIRS=${program_dir};${CONSOLE_DIR}/include;${extra_include_dir}"
            -P ${CHECK}
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE report)
  if(status EQUAL 0)
    set(verdict accepted)
  else()
    set(verdict refused)
  endif()
  if(NOT verdict STREQUAL expected)
    set(failures "${failures}\n  ${name}: ${verdict}, expected ${expected}\n${report}"
        PARENT_SCOPE)
  endif()
endfunction()

file(RELATIVE_PATH up_to_console "${WORK_DIR}/relative" "${CONSOLE_DIR}")
expect_verdict(relative refused main.cpp "#include \"${up_to_console}/${header_path}\"" "")
expect_verdict(through_public_folder refused main.cpp "#include <../${header_path}>" "")
expect_verdict(absolute refused main.cpp "#include \"${private_header}\"" "")
expect_verdict(spaced refused main.cpp "  #  include   \"../${header_path}\"" "")
expect_verdict(from_a_program_header refused about.h "#include \"../${header_path}\"" "")
expect_verdict(private_folder_added refused main.cpp "#include \"${header_name}\""
               "${header_dir}")
expect_verdict(console_root_added refused main.cpp "#include \"${header_path}\""
               "${CONSOLE_DIR}")
expect_verdict(public_own_and_system accepted main.cpp
               "#include <console/console.h>\n#include \"own.h\"\n#include <vector>\n#include <sys/types.h>"
               "")
# Found beside the file first, as the compiler does.
file(WRITE "${WORK_DIR}/own_header_of_that_name/${header_name}" "#pragma once\n")
expect_verdict(own_header_of_that_name accepted main.cpp "#include \"${header_name}\""
               "${header_dir}")

if(failures)
  message(FATAL_ERROR "the program include check judged wrongly:${failures}")
endif()
