#pragma once
// The shapes of the callbacks a view node stores: painters and input handlers.
//
// Every callback is a shared, immutable function object: storing or copying one adds a
// reference and never copies what the closure captured, and it may be called from any
// thread. Handlers answer an optional message with its type erased (AnyMsg; empty: none);
// the typed builders of View<Msg> wrap the application's closures into these shapes.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tavok_compositor/any_msg.h"

namespace platform::vector {
class Scene;
}
namespace platform::gpu {
class Device;
class Queue;
class CommandEncoder;
class TextureView;
}  // namespace platform::gpu
namespace tavok_text {
class Typesetter;
}

namespace tavok_compositor {

template <class Signature>
using SharedFn = std::shared_ptr<const std::function<Signature>>;

// The rectangle a painter draws into, in logical pixels of the window.
struct PaintRect {
  float x = 0;
  float y = 0;
  float w = 0;
  float h = 0;
  bool operator==(const PaintRect&) const = default;
};

// How far, in logical pixels, the pointer may move from the press before the runtime no
// longer counts the release as a click; a drag handler that also tells clicks apart uses it.
inline constexpr double kClickSlop = 6;

enum class DragPhase : std::uint8_t {
  Move = 0,  // the pointer moved while dragging
  End = 1,   // the drag was released
};

// What a drag started on a node carries; shared between the node and the runtime's drag.
struct CargaArrastre {
  std::string payload_text;
  std::vector<std::string> paths;  // file paths
};
using SharedDragPayload = std::shared_ptr<const CargaArrastre>;

// Draws into the scene in layout coordinates; keeps no reference into the scene.
using Painter = SharedFn<void(platform::vector::Scene&, tavok_text::Typesetter&, PaintRect)>;
// Draws straight into the frame's target after the vector scene was rendered into it.
using GpuPainter =
    SharedFn<void(const platform::gpu::Device&, const platform::gpu::Queue&,
                  platform::gpu::CommandEncoder&, const platform::gpu::TextureView&, PaintRect,
                  std::uint32_t surface_width, std::uint32_t surface_height)>;

// (x, y, w, h): a point in node space with the node's size (on_click_at, on_right_click_at,
// on_double_tap_at, on_long_press_at, on_pointer_move); a point in window coordinates with
// the node's size (on_right_click_screen); the node's window rectangle (on_press_at).
using PointHandler = SharedFn<AnyMsg(float x, float y, float w, float h)>;
// (phase, dx, dy): movement since the last event (on_drag); on_drag_fling passes the release
// velocity in place of the movement with End.
using DragHandler = SharedFn<AnyMsg(DragPhase, float dx, float dy)>;
// (phase, dx, dy, x, y): the movement since the last event and the press point in node
// space, the same for every event of one drag.
using DragAtHandler = SharedFn<AnyMsg(DragPhase, float dx, float dy, float x, float y)>;
// (gesture phase 0 begin, 1 change, 2 end; step value; x, y relative to the node).
// on_scale: the step's scale factor (1 at begin and end); on_rotate: radians (0 at both).
using GestureHandler = SharedFn<AnyMsg(std::uint8_t phase, float value, float x, float y)>;
using DropHandler = SharedFn<AnyMsg(const SharedDragPayload&)>;
using ScrollHandler = SharedFn<AnyMsg(float dx, float dy)>;
// What a consuming scroll handler leaves for the nodes further out.
struct ScrollConsumed {
  AnyMsg msg;
  float dx = 0;
  float dy = 0;
};
using ScrollConsumeHandler = SharedFn<ScrollConsumed(float dx, float dy)>;
// Called with the index of the grafted accessibility node an action is aimed at.
using A11yActionHandler = SharedFn<AnyMsg(std::uint32_t node)>;

// One press-to-release gesture on a node that declares one (View::gesture): the runtime makes
// the record at the press, hands it every step of that gesture and drops it after the release,
// so the state a gesture needs lives in the runtime and never in the view. Each step answers
// an optional message.
class GestureRecord {
public:
  virtual ~GestureRecord() = default;
  // The press point in node space and the node's size.
  virtual AnyMsg press(float x, float y, float w, float h) = 0;
  // The pointer's movement since the last step.
  virtual AnyMsg move(float dx, float dy) = 0;
  // The release, or the end of the gesture where it is when the window loses the pointer.
  virtual AnyMsg release() = 0;
};
using GestureMaker = SharedFn<std::unique_ptr<GestureRecord>()>;

}  // namespace tavok_compositor
