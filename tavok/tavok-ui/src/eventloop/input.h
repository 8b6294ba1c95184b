// The main window's events: one finger emulating the left mouse button, and the handler that
// every other main-window event reaches (resize, close, focus, dropped files, modifiers, the
// keyboard with Tab focus moves and copying a selection, the pointer and the wheel, redraw).
// Pointer gestures are in pointer.h, the wheel, pinch and rotation in scroll.h.
#pragma once

#include "eventloop/handler_context.h"
#include "eventloop/platform.h"

namespace tavok_ui::eventloop::input {

void handle_primary_window_event(HandlerContext& rt, ActiveLoop& loop, WindowEvent e);

// While no finger is tracked, a touch that starts becomes the tracked one: a cursor move and a
// left press. The tracked finger moves the cursor and, when it ends or is cancelled, releases
// the button where it was. Every other finger is ignored.
void touch(HandlerContext& rt, ActiveLoop& loop, const ev::Touch& t);

} // namespace tavok_ui::eventloop::input
