/*
 * Turns the shared press answer for the topmost clickable node into one window's outcome: the
 * click's message, applied now or kept for the release, and at most one drag. The click is routed
 * first, then the answer's kind picks the drag's handler.
 */
#include "eventloop/press.h"

#include <utility>

namespace tavok_ui::eventloop::press {

using tavok_compositor::AnyMsg;

PressOutcome decide(const hits::ClickHit& c, gestures::Point pointer, const PressRules& rules) {
  namespace shared = tavok_compositor::press;
  auto answer = shared::answer(c.handlers, c.rect, static_cast<float>(pointer.x),
                               static_cast<float>(pointer.y));
  PressOutcome out;
  // A suppressed click is dropped. Where clicks wait, a drag-starting click goes now only without
  // a drag key or double-tap window; with either, it stays pending.
  if (answer.click && !rules.suppressed) {
    // Only a drag's own click may go at the press in a window whose clicks wait.
    if (!rules.clicks_wait ||
        (answer.click_starts_drag() && !c.drag_key && !rules.double_tap_window))
      out.now = std::move(answer.click);
    else
      out.pending = std::move(answer.click);
  }
  // The drag's last point starts at the press, so the first move's delta is measured from there.
  auto start = [&](DragHandlerKind handler) {
    out.drag = DragState{.clave = c.drag_key,
                         .manejador = std::move(handler),
                         .ultima = pointer,
                         .carga = c.payload};
  };
  switch (answer.kind) {
  case shared::PressKind::Fling:
    start({DragHandlerKind::Kind::Fling, c.handlers.on_drag_fling});
    break;
  case shared::PressKind::Gesture:
    start({.kind = DragHandlerKind::Kind::Gesture, .gesture = std::move(answer.gesture)});
    break;
  case shared::PressKind::Positional:
    start({DragHandlerKind::Kind::At, {}, c.handlers.on_drag_at, answer.x, answer.y});
    break;
  // A plain click starts no drag, so out.drag stays empty.
  case shared::PressKind::Click:
    break;
  case shared::PressKind::Delta:
    start({DragHandlerKind::Kind::Delta, c.handlers.on_drag});
    break;
  }
  return out;
}

} // namespace tavok_ui::eventloop::press
