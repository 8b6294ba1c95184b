#include "eventloop/press.h"

#include <utility>

namespace tavok_ui::eventloop::press {

using tavok_compositor::AnyMsg;

PressOutcome decide(const hits::ClickHit& c, gestures::Point pointer, const PressRules& rules) {
  PressOutcome out;
  const float px = static_cast<float>(pointer.x), py = static_cast<float>(pointer.y);
  const float lx = c.rect ? px - c.rect->x : px, ly = c.rect ? py - c.rect->y : py;
  const float w = c.rect ? c.rect->w : 0, h = c.rect ? c.rect->h : 0;
  auto start = [&](DragHandlerKind handler) {
    out.drag = ActiveDrag{
        .clave = c.drag_key, .manejador = std::move(handler), .ultima = pointer, .carga = c.carga};
  };
  // `may_take_now`: the click may go at the press in a window whose clicks wait.
  auto click = [&](AnyMsg m, bool may_take_now) {
    if (rules.suppressed)
      return;
    if (!rules.clicks_wait || (may_take_now && !c.drag_key && !rules.double_tap_window))
      out.now = std::move(m);
    else
      out.pending = std::move(m);
  };
  if (c.on_drag_fling) {
    start({DragHandlerKind::Kind::Fling, c.on_drag_fling});
  } else if (c.gesture && c.rect) {
    DragHandlerKind handler{.kind = DragHandlerKind::Kind::Gesture, .gesture = (*c.gesture)()};
    click(handler.gesture->press(lx, ly, w, h), true);
    start(std::move(handler));
  } else if (c.on_drag_at && c.rect) {
    if (c.on_click_at)
      click((*c.on_click_at)(lx, ly, w, h), true);
    start({DragHandlerKind::Kind::At, {}, c.on_drag_at, lx, ly});
  } else if (!c.on_drag) {
    click(c.on_click_at && c.rect ? (*c.on_click_at)(lx, ly, w, h) : c.on_click, false);
  } else {
    start({DragHandlerKind::Kind::Delta, c.on_drag});
  }
  return out;
}

} // namespace tavok_ui::eventloop::press
