// The runtime's side of secondary windows: opening, closing, rendering with the application's
// view, and routing their events.
#pragma once

#include "eventloop/handler_context.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace tavok_ui::eventloop::secondary {

std::optional<std::size_t> window_index(const HandlerContext& rt, WindowId window);
// An open window with that id comes to the front instead.
void open_window(HandlerContext& rt, ActiveLoop& loop, const user_event::OpenWindow& o);
void close_window(HandlerContext& rt, std::uint64_t id);
void handle_secondary_event(HandlerContext& rt, ActiveLoop& loop, std::size_t i, WindowEvent e);

} // namespace tavok_ui::eventloop::secondary
