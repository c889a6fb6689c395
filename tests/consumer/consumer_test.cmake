# Another project builds a program on the console both ways: with the console's
# source tree (add_subdirectory), and with the console installed from this build
# (find_package). Each program then answers a line of keys.
#
#   cmake -DSOURCE_DIR=<this tree> -DBUILD_DIR=<its build> -DWORK_DIR=<a scratch folder>
#         -DCXX=<compiler> "-DLINK_FLAGS=<the build's sanitizer flags>" -P consumer_test.cmake
cmake_minimum_required(VERSION 3.25)

function(run step)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${step} failed (${status}):\n${output}")
  endif()
endfunction()

set(consumer_dir ${CMAKE_CURRENT_LIST_DIR})
file(REMOVE_RECURSE ${WORK_DIR})
set(configure ${CMAKE_COMMAND} -S ${consumer_dir} -G "Unix Makefiles"
              -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=${CXX})

run("configuring by add_subdirectory" ${configure} -B ${WORK_DIR}/subdirectory
    -DTRANSFORMER_DESIGN_SOURCE_DIR=${SOURCE_DIR})
run("building by add_subdirectory" ${CMAKE_COMMAND} --build ${WORK_DIR}/subdirectory -j2)
# Taken as a library, the project brings neither its packaging nor its tests.
foreach(own CPackConfig.cmake transformer_design/CTestTestfile.cmake)
  if(EXISTS ${WORK_DIR}/subdirectory/${own})
    message(FATAL_ERROR "the console brought its project's ${own} into another project")
  endif()
endforeach()

run("installing the development component" ${CMAKE_COMMAND} --install ${BUILD_DIR}
    --component development --prefix ${WORK_DIR}/prefix)
run("configuring by find_package" ${configure} -B ${WORK_DIR}/installed
    -DCMAKE_PREFIX_PATH=${WORK_DIR}/prefix "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}")
run("building by find_package" ${CMAKE_COMMAND} --build ${WORK_DIR}/installed)

file(WRITE ${WORK_DIR}/keys "4\n")
foreach(way subdirectory installed)
  execute_process(COMMAND ${WORK_DIR}/${way}/turns_per_volt INPUT_FILE ${WORK_DIR}/keys
                  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status
                  TIMEOUT 30)
  if(NOT status EQUAL 0 OR NOT output MATCHES "Turns per volt: 12\\.5\n")
    message(FATAL_ERROR "the program built by ${way} answered (${status}):\n${output}${errors}")
  endif()
endforeach()
