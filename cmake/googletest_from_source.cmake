# A cross build cannot link the host's GoogleTest, so it builds the sources that
# Debian's googletest package ships (libgtest-dev brings it) with the target's
# compiler. The targets keep the names that find_package(GTest) gives:
# GTest::gtest and GTest::gtest_main.
set(GOOGLETEST_SOURCE_DIR /usr/src/googletest/googletest
    CACHE PATH "GoogleTest sources to build for a cross build")
if(NOT EXISTS ${GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${GOOGLETEST_SOURCE_DIR}: install googletest")
endif()
add_subdirectory(${GOOGLETEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Its warnings are not ours to fix.
target_compile_options(gtest PRIVATE -Wno-error)
target_compile_options(gtest_main PRIVATE -Wno-error)
