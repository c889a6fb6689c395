# One manual page as an HTML page of the site, by groff's HTML output:
#   cmake -DGROFF=groff -DPAGE=man/x.1 -DLANGUAGE=ru -DOUTPUT=site/man/x.html
#         -DWORK_DIR=<a directory for groff's temporary files> -P manual_page_html.cmake
# The pages are UTF-8 (preconv reads them so, -K). grohtml writes every letter
# beyond ASCII as a character reference and calls the page US-ASCII; the page
# says UTF-8 (which ASCII is too), its language and a phone's viewport instead,
# and leaves out the date groff stamps it with, so that a build makes the same
# bytes each time.
foreach(variable GROFF PAGE LANGUAGE OUTPUT WORK_DIR)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "manual_page_html.cmake: ${variable} not given")
  endif()
endforeach()

file(MAKE_DIRECTORY ${WORK_DIR})
# -W char: grohtml's first pass sets the text for PostScript images, whose
# fonts have no Cyrillic letters; the HTML itself has every letter.
execute_process(
  COMMAND ${GROFF} -Kutf8 -man -Thtml -W char ${PAGE}
  WORKING_DIRECTORY ${WORK_DIR}
  OUTPUT_VARIABLE html
  ERROR_VARIABLE problems
  RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT problems STREQUAL "")
  message(FATAL_ERROR "groff -Thtml ${PAGE} (status ${status}):\n${problems}")
endif()

string(REGEX REPLACE "<!-- CreationDate:[^\n]*-->\n" "" html "${html}")
string(REPLACE "<html>" "<html lang=\"${LANGUAGE}\">" html "${html}")
string(REPLACE
  "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=US-ASCII\">"
  "<meta charset=\"utf-8\">\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
  html "${html}")
if(NOT html MATCHES "<meta charset=\"utf-8\">" OR NOT html MATCHES "<html lang=")
  message(FATAL_ERROR "groff -Thtml ${PAGE}: not the head this script knows")
endif()
file(WRITE ${OUTPUT} "${html}")
