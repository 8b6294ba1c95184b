// The main window's pointer: presses, releases and moves turned into messages through the
// handlers of the node under the pointer, with the toolkit's gestures (pending clicks, drags
// with drop targets and spring hover, long press, double tap, ripples, hover and cursors,
// pointer-move handlers, the end of a drag at focus loss) and the selectable-text drag.
#pragma once

#include "eventloop/handler_context.h"

#include <tavok_compositor/any_msg.h>

#include <source_location>

namespace tavok_ui::eventloop::input {

// The render cache, rebuilt from the views when a message discarded it.
RenderCache& build_hit_cache(HandlerContext& rt, ActiveLoop& loop);
// Applies a handler's message, if it gave one.
void dispatch(HandlerContext& rt, ActiveLoop& loop, const tavok_compositor::AnyMsg& m,
              std::source_location where = std::source_location::current());
// The mounted tree is discarded so the next frame paints what changed (a focus, a ripple, a
// selection, a hover), and a frame is asked for.
void invalidate(HandlerContext& rt, ActiveLoop& loop);

void handle_left_press(HandlerContext& rt, ActiveLoop& loop);
void handle_cursor_moved(HandlerContext& rt, ActiveLoop& loop, double x, double y);
// After a full frame, outside a drag: a hover left pending (a wheel step moved the tree under
// the pointer, or a move found no tree) becomes the node the frame shows hovered, with its
// leave and enter messages and its cursor, so the next move that leaves that node ends it.
void hover_after_frame(HandlerContext& rt, ActiveLoop& loop);
void handle_left_release(HandlerContext& rt, ActiveLoop& loop);
void handle_right_press(HandlerContext& rt, ActiveLoop& loop);
void handle_right_release(HandlerContext& rt, ActiveLoop& loop);
void handle_middle_press(HandlerContext& rt, ActiveLoop& loop);
// A drag ends where it is: no drop target, no velocity.
void drag_at_focus_loss(HandlerContext& rt, ActiveLoop& loop);

} // namespace tavok_ui::eventloop::input
