/*
 * Decides how a press on a node is handled. Handlers are gathered from the node and its rare
 * extras, and answer picks exactly one kind in priority order: fling, then gesture, then
 * positional drag, then click, then delta drag. It also converts the pointer position into
 * coordinates relative to the node's rectangle.
 */
#include "tavok_compositor/press.h"

namespace tavok_compositor::press {

PressHandlers PressHandlers::of(const MountedNode& node) {
  const auto& rare = node.rare_or_default();
  return {node.on_click,   rare.on_click_at,   rare.on_drag,
          rare.on_drag_at, rare.on_drag_fling, rare.gesture};
}

PressAnswer answer(const PressHandlers& h, std::optional<Rect> rect, float px, float py) {
  PressAnswer out;
  // Without a rectangle, the position stays as given and the size used below is 0 by 0.
  out.x = rect ? px - rect->x : px;
  out.y = rect ? py - rect->y : py;
  const float w = rect ? rect->w : 0, hgt = rect ? rect->h : 0;
  if (h.on_drag_fling) {
    out.kind = PressKind::Fling;
  } else if (h.gesture && rect) {
    out.kind = PressKind::Gesture;
    // The gesture handler is called to produce a fresh recogniser for this press, which then sees
    // the press itself.
    out.gesture = (*h.gesture)();
    out.click = out.gesture->press(out.x, out.y, w, hgt);
  } else if (h.on_drag_at && rect) {
    out.kind = PressKind::Positional;
    if (h.on_click_at)
      out.click = (*h.on_click_at)(out.x, out.y, w, hgt);
  } else if (!h.on_drag) {
    out.kind = PressKind::Click;
    // A positional click handler is preferred when the rectangle is known. Otherwise the plain
    // click handler is used.
    out.click = h.on_click_at && rect ? (*h.on_click_at)(out.x, out.y, w, hgt) : h.on_click;
  } else {
    out.kind = PressKind::Delta;
  }
  return out;
}

} // namespace tavok_compositor::press
