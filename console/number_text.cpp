// STUB: to be replaced by the number text.
#include <string>

#include "console.h"

namespace console {

std::string free_format_text(Extended value) { return " " + std::to_string((double)value.raw()) + " "; }
std::string format_using(std::string_view, Extended value) { return free_format_text(value); }

}  // namespace console
