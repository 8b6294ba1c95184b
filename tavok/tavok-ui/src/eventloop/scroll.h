// The main window's continuous pointer input: wheel and touchpad scrolling along the scroll
// chain under the pointer, Ctrl+wheel as a zoom step of a pinch node, touchpad pinch and
// rotation. Wheel input that arrives while no tree exists is summed and applied once, after
// the next frame has mounted one, so a fast wheel never forces a rebuild per notch.
#pragma once

#include "eventloop/handler_context.h"

namespace tavok_ui::eventloop::input {

// A platform wheel step in lines under the wheel policy; kept for the next frame while no
// tree exists.
void wheel(HandlerContext& rt, ActiveLoop& loop, const ev::Wheel& r);
// After a frame: the wheel that waited for a tree, as one step.
void pending_wheel(HandlerContext& rt, ActiveLoop& loop);
// A pinch or rotation step to the node under the pointer that asks for it.
void pinch(HandlerContext& rt, ActiveLoop& loop, const ev::Pinch& g);
void rotation(HandlerContext& rt, ActiveLoop& loop, const ev::Rotation& g);

} // namespace tavok_ui::eventloop::input
