#pragma once
// How a primary press on the topmost clickable node is answered: which drag it starts and
// what its click sends. The runtime's windows and the widgets' test kit both decide here, so
// a test presses as a user does.

#include <cstdint>
#include <memory>
#include <optional>

#include "tavok_compositor/callbacks.h"
#include "tavok_compositor/mounted.h"

namespace tavok_compositor::press {

// The handlers of the pressed node that the answer depends on.
struct PressHandlers {
  AnyMsg on_click;
  PointHandler on_click_at;
  DragHandler on_drag;
  DragAtHandler on_drag_at;
  DragHandler on_drag_fling;
  GestureMaker gesture;

  [[nodiscard]] static PressHandlers of(const MountedNode& node);
};

enum class PressKind : std::uint8_t {
  Fling,      // on_drag_fling drags, ending with the release velocity; nothing is clicked
  Gesture,    // the node's gesture drags; its press answers the click
  Positional, // on_drag_at drags from the press point; on_click_at answers the click
  Click,      // a plain click: the node has no drag handler
  Delta,      // on_drag drags; nothing is clicked
};

struct PressAnswer {
  PressKind kind = PressKind::Click;
  AnyMsg click;                           // empty: the press clicks nothing
  std::shared_ptr<GestureRecord> gesture; // Gesture: the record its press was given
  float x = 0, y = 0;                     // the press point in node space

  // Whether the click belongs to a drag that starts with it, so that it may be taken at the
  // press rather than at the release: a text field places its caret before the drag that
  // selects.
  [[nodiscard]] bool click_starts_drag() const {
    return kind == PressKind::Gesture || kind == PressKind::Positional;
  }
};

// The first kind that applies, in the order of the enum: a fling; a gesture; a positional drag;
// a click without a drag handler (on_click_at's answer where the node was laid out, else
// on_click); a delta drag. A gesture or a positional drag needs the node's box (`rect`, absent
// when it was not laid out); (px, py) is the press in window coordinates.
[[nodiscard]] PressAnswer answer(const PressHandlers& handlers, std::optional<Rect> rect, float px,
                                 float py);

} // namespace tavok_compositor::press
