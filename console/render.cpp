// STUB: to be replaced by the terminal renderer.
#include "render.h"

#include "state.h"

namespace console {

void Renderer::begin(std::string&) {}
void Renderer::render(const ConsoleState&, std::string&) {}
void Renderer::finish(const ConsoleState&, std::string&) {}
void Renderer::invalidate() {}

}  // namespace console
