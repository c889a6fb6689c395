// STUB: to be replaced by the line editor.
#include "state.h"

namespace console {

Extended input_number(std::string_view) { return 0; }
std::string input_text(std::string_view) { return {}; }

}  // namespace console
