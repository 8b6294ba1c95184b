// The runtime's side of secondary windows: opening, closing, rendering with the application's
// view, and routing their events.
#pragma once

#include "eventloop/window_runtime.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace tavok_ui::eventloop::secondary {

std::optional<std::size_t> indice_de_ventana(const WindowRuntime& rt, VentanaId ventana);
// An open window with that id comes to the front instead.
void open_window(WindowRuntime& rt, BucleActivo& bucle, const evento::OpenWindow& o);
void close_window(WindowRuntime& rt, std::uint64_t id);
void handle_secondary_event(WindowRuntime& rt, BucleActivo& bucle, std::size_t i, EventoVentana e);

} // namespace tavok_ui::eventloop::secondary
