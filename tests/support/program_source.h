// Place numbers of a program's error reports, found in its source: a report
// shows the source line of the statement that stopped.
#pragma once

#include <string_view>

namespace testing_support {

// The line of the first line in `program`'s source (e.g. "ecore_design") holding
// `text`; a test failure and -1 when there is none.
int source_line_of(std::string_view program, std::string_view text);

// The line of the check_arithmetic() that closes the statement whose first line
// holds `statement`: the place number its error report shows.
int place_of_check_after(std::string_view program, std::string_view statement);

}  // namespace testing_support
