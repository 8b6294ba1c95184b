#include "eventloop/scroll.h"

#include "eventloop/gestures.h"
#include "eventloop/hits.h"
#include "eventloop/pointer.h"

#include <tavok_compositor/render/hit.h>

#include <utility>

namespace tavok_ui::eventloop::input {

namespace hit = tavok_compositor::render::hit;
using tavok_compositor::AnyMsg;

namespace {

// One step of (dx, dy) lines: a zoom when Ctrl is held over a pinch node, else a scroll.
void process_wheel(HandlerContext& rt, ActiveLoop& loop, float dx, float dy) {
  if (!rt.state || !rt.state->render_cache)
    return;
  auto& s = *rt.state;
  const float px = static_cast<float>(s.cursor_x), py = static_cast<float>(s.cursor_y);
  const auto tree = hits::from_click(*s.render_cache);
  // A step that applied a message may have moved the tree under the still pointer: the next
  // frame decides the hover.
  // 1. Zoom: the step ends here, message or not.
  if (s.modifiers.ctrl) {
    if (auto h = hits::hit_at(tree, hit::hit_test_scale, px, py)) {
      const AnyMsg m = (*h->raro().on_scale)(1, gestures::zoom_factor(dy), h->lx(px), h->ly(py));
      if (m)
        s.pointer.hover_pending = true;
      dispatch(rt, loop, m);
      return;
    }
  }
  // 2. Scroll along the chain, innermost first; every message is applied, then one redraw.
  const auto chain = hit::hit_test_scroll_chain(tree.mounted->nodes, *tree.layout, px, py);
  const auto messages = hit::consume_scroll_chain(tree.mounted->nodes, chain, dx, dy);
  for (const auto& m : messages)
    dispatch(rt, loop, m);
  if (!messages.empty()) {
    s.pointer.hover_pending = true;
    invalidate(rt, loop);
  }
}

} // namespace

// A platform wheel step in lines under the wheel policy; kept for the next frame while no
// tree exists.
void wheel(HandlerContext& rt, ActiveLoop& loop, const ev::Wheel& r) {
  auto& s = *rt.state;
  const auto [dx, dy] = gestures::wheel_lines(r);
  if (!s.render_cache) {
    s.pointer.wheel.pending = true;
    s.pointer.wheel.dx += dx;
    s.pointer.wheel.dy += dy;
    loop.request_redraw(s.window.id);
    return;
  }
  process_wheel(rt, loop, dx, dy);
}

// After a frame: the wheel that waited for a tree, as one step.
void pending_wheel(HandlerContext& rt, ActiveLoop& loop) {
  if (!rt.state || !rt.state->render_cache || !rt.state->pointer.wheel.pending)
    return;
  const auto r = std::exchange(rt.state->pointer.wheel, PendingWheel{});
  process_wheel(rt, loop, r.dx, r.dy);
}

namespace {

// A pinch or rotation step to the node under the pointer that asks for it.
void continuous_gesture(HandlerContext& rt, ActiveLoop& loop, hits::HitProbe probe,
                        tavok_compositor::GestureHandler tavok_compositor::ViewRare::*handler,
                        gestures::GestureStep step) {
  auto& s = *rt.state;
  if (!s.render_cache)
    return;
  const float px = static_cast<float>(s.cursor_x), py = static_cast<float>(s.cursor_y);
  auto h = hits::hit_at(hits::from_click(*s.render_cache), probe, px, py);
  if (!h)
    return;
  const auto f = h->raro().*handler;
  dispatch(rt, loop, (*f)(step.phase, step.value, h->lx(px), h->ly(py)));
}

} // namespace

void pinch(HandlerContext& rt, ActiveLoop& loop, const ev::Pinch& g) {
  continuous_gesture(rt, loop, hit::hit_test_scale, &tavok_compositor::ViewRare::on_scale,
                     gestures::pinch_step(g.phase, g.delta));
}

void rotation(HandlerContext& rt, ActiveLoop& loop, const ev::Rotation& g) {
  continuous_gesture(rt, loop, hit::hit_test_rotate, &tavok_compositor::ViewRare::on_rotate,
                     gestures::rotation_step(g.phase, g.degrees));
}

} // namespace tavok_ui::eventloop::input
