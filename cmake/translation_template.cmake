# Makes the translation template: every text of the programs and the console
# passed to translated(), as xgettext finds them.
#   cmake -DXGETTEXT=xgettext -DSOURCE_DIR=<tree> -DVERSION=<x.y.z> -DOUTPUT=<file.pot> -P translation_template.cmake
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/ecore_design/*.cpp ${SOURCE_DIR}/ecore_from_iron/*.cpp
  ${SOURCE_DIR}/toroid_design/*.cpp ${SOURCE_DIR}/console/*.cpp)
list(SORT sources)
execute_process(
  COMMAND ${XGETTEXT} --from-code=UTF-8 --language=C++ --keyword= --keyword=translated:1
          --add-location=file --sort-by-file --no-wrap --package-name=transformer-design
          --package-version=${VERSION} --msgid-bugs-address= -o ${OUTPUT} ${sources}
  WORKING_DIRECTORY ${SOURCE_DIR}
  RESULT_VARIABLE status
  ERROR_VARIABLE warnings)  # one about the Russian originals for each text
if(NOT status EQUAL 0)
  message(FATAL_ERROR "xgettext failed: ${warnings}")
endif()
# The texts are UTF-8; the template says so, and carries no date that would make
# every run differ.
file(READ ${OUTPUT} template)
string(REPLACE "charset=CHARSET" "charset=UTF-8" template "${template}")
string(REGEX REPLACE "\"POT-Creation-Date: [^\n]*\n" "" template "${template}")
file(WRITE ${OUTPUT} "${template}")
