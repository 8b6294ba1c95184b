// The process-wide published selection text: the main window's text selection, readable by
// the application (for a menu's Copy, say) from any thread.
#pragma once

#include <optional>
#include <string>

namespace tavok_ui {

// A copy of the published selection text; none when absent or empty.
std::optional<std::string> texto_seleccionado();
// Replaces the published selection text.
void publicar_seleccion(std::optional<std::string> text);

} // namespace tavok_ui
