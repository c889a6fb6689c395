// STUB: to be replaced by the screen operations.
#include "state.h"

namespace console {

void cls() {}
void locate(std::optional<std::int16_t>, std::optional<std::int16_t>, std::source_location) {}
void set_color(std::optional<std::int16_t>, std::optional<std::int16_t>, std::source_location) {}
void print_text(std::string_view) {}
void print_newline() {}
void print_number(Extended, std::source_location) {}

}  // namespace console
