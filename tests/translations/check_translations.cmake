# Checks the translations against the sources:
#   cmake -DXGETTEXT=... -DMSGFMT=... -DMSGCMP=... -DSOURCE_DIR=<tree> -DWORK_DIR=<dir>
#         -DVERSION=<x.y.z> -P check_translations.cmake
file(MAKE_DIRECTORY ${WORK_DIR})
set(fresh ${WORK_DIR}/from_sources.pot)
set(translations ${SOURCE_DIR}/po/en.po)
set(template ${SOURCE_DIR}/po/transformer-design.pot)
execute_process(COMMAND ${CMAKE_COMMAND} -DXGETTEXT=${XGETTEXT} -DSOURCE_DIR=${SOURCE_DIR}
                        -DVERSION=${VERSION} -DOUTPUT=${fresh}
                        -P ${SOURCE_DIR}/cmake/translation_template.cmake
                COMMAND_ERROR_IS_FATAL ANY)

function(expect what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(SEND_ERROR "${what}:\n${out}")
  endif()
endfunction()

expect("po/en.po is not a well-formed catalogue"
       ${MSGFMT} --check --statistics -o ${WORK_DIR}/en.mo ${translations})
# msgcmp DEF REF: every text of REF is in DEF (translated, unless told otherwise).
expect("texts of the sources without an English translation in po/en.po"
       ${MSGCMP} ${translations} ${fresh})
expect("texts in po/en.po that the sources no longer have"
       ${MSGCMP} --use-untranslated ${fresh} ${translations})
expect("po/transformer-design.pot is out of date (cmake --build <dir> --target translation_template)"
       ${MSGCMP} --use-untranslated ${template} ${fresh})
expect("po/transformer-design.pot is out of date (cmake --build <dir> --target translation_template)"
       ${MSGCMP} --use-untranslated ${fresh} ${template})
