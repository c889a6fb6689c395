// STUB: to be replaced by the field readers.
#include "fields.h"

namespace console {

Extended read_number_field(std::string_view, std::size_t&) { return 0; }
std::string read_text_field(std::string_view, std::size_t&) { return {}; }

}  // namespace console
