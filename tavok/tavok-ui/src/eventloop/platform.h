// The seam between the runtime and the windowing layer. The runtime sees platform events as
// plain values and asks the active loop for windows, redraws and the clock; the SDL loop
// implements it for real, tests drive the runtime with injected events and a clock of their
// own.
#pragma once

#include <tavok_ui/user_event.h>

#include <tavok_entrada/key.h>

#include <tavok_hal/hal.h>

#include <chrono>
#include <functional>
#include <memory>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tavok_ui::a11y {
class Adapter;
}

namespace tavok_ui::eventloop {

using Instant = std::chrono::steady_clock::time_point;
using WindowId = std::uint32_t;

// The platform's logical key, named after the W3C UI Events key values ("ArrowUp", "Super",
// "F13"), or the text of a character key.
struct LogicalKey {
  enum class Kind : std::uint8_t { Named, Character, Unidentified, Dead };
  Kind kind = Kind::Unidentified;
  std::string value; // the key's name or the character text
  friend bool operator==(const LogicalKey&, const LogicalKey&) = default;
};

// One key event as the platform delivered it.
struct PlatformKey {
  LogicalKey logical;
  std::optional<std::string> text;
  bool pressed = true;
  bool repeat = false; // the platform's own auto-repeat
};

enum class MouseButton : std::uint8_t { Left, Right, Middle, Other };
enum class TouchPhase : std::uint8_t { Started, Motion, Ended, Cancelled };
// The phase of a touchpad pinch or rotation as the platform reports it.
enum class GesturePhase : std::uint8_t { Started, Change, Ended, Cancelled };

namespace ev {
struct Resized {
  std::uint32_t width = 0, height = 0; // physical pixels
  bool fullscreen = false;           // the window fills the screen now
};
struct ScaleChanged {
  double factor = 1;
};
struct CloseRequested {};
struct FileDropped {
  std::filesystem::path file_path;
};
struct Focus {
  bool won = true;
};
struct ModifiersChanged {
  tavok_entrada::Modifiers mods;
};
struct KeyPress {
  PlatformKey key;
};
struct CursorMoved {
  double x = 0, y = 0; // physical pixels
};
struct Button {
  MouseButton button = MouseButton::Left;
  bool pressed = true;
};
struct Wheel {
  bool in_pixels = false; // precise scrolling in pixels, else line steps
  double x = 0, y = 0;     // the platform's sign: a wheel turned towards the user is negative y
};
struct Touch {
  std::uint64_t finger = 0;
  TouchPhase phase = TouchPhase::Started;
  double x = 0, y = 0;
};
// Touchpad gestures: the scale change of this step (0 = none), the rotation of this step in
// degrees.
struct Pinch {
  GesturePhase phase = GesturePhase::Change;
  double delta = 0;
};
struct Rotation {
  GesturePhase phase = GesturePhase::Change;
  double degrees = 0;
};
struct RedrawRequested {};
} // namespace ev

using WindowEvent =
    std::variant<ev::Resized, ev::ScaleChanged, ev::CloseRequested, ev::FileDropped, ev::Focus,
                 ev::ModifiersChanged, ev::KeyPress, ev::CursorMoved, ev::Button, ev::Wheel,
                 ev::Touch, ev::Pinch, ev::Rotation, ev::RedrawRequested>;

struct PlatformWindow {
  WindowId id = 0;
  // The native window the GPU presents into; null on a platform without one (tests), where
  // the runtime brings up no GPU objects and redraws stop short of painting.
  tavok_hal::Window native;
};

// What the loop does once the runtime has handled everything queued.
struct Flow {
  enum class Kind : std::uint8_t { Wait, Until, Poll };
  Kind kind = Kind::Wait; // wait for an event / until the instant `until` / run again at once
  Instant until{};
  friend bool operator==(const Flow&, const Flow&) = default;
};

// The active loop, lent to the runtime while it handles one event.
class ActiveLoop {
public:
  virtual ~ActiveLoop() = default;
  // A window with that title and inner size in logical pixels; the error's text on failure.
  virtual std::expected<PlatformWindow, std::string> create_window(std::string_view title,
                                                                   double width, double height) = 0;
  virtual void show(WindowId id) = 0;
  virtual std::pair<std::uint32_t, std::uint32_t> physical_size(WindowId id) = 0;
  // Coalesced: one redraw event is delivered after the events already queued.
  virtual void request_redraw(WindowId id) = 0;
  virtual void minimize(WindowId id, bool minimized) = 0;
  virtual void fullscreen(WindowId id, bool enable) = 0;
  // Called right before a frame of that window is presented.
  virtual void before_present(WindowId id) = 0;
  // The loop ends after the current iteration.
  virtual void quit() = 0;
  // An event, a posted message or a redraw is waiting: the loop would not sleep now.
  virtual bool work_waiting() { return false; }
  virtual Instant now() = 0;
  // The pointer's shape over that window, a cursor code (0 default … 20 zoom-out); a platform
  // without a pointer ignores it.
  virtual void set_cursor(WindowId id, std::uint8_t code) {
    (void)id;
    (void)code;
  }
  // Puts the text on the system clipboard; failures are silent, as is a platform without one.
  virtual void copy_to_clipboard(const std::string& text) { (void)text; }

  // Brings another window to the front.
  virtual void focus_window(WindowId) {}
  // The accessibility layer for a window, made before it is shown; its requests go to
  // `enviar`. None on a platform without one.
  virtual std::shared_ptr<a11y::Adapter>
  create_a11y_adapter(WindowId, std::function<void(AccessibilityEvent)> /*enviar*/) {
    return nullptr;
  }
};

// What the loop drives, always on the event-loop thread.
class Handler {
public:
  virtual ~Handler() = default;
  virtual void resumed(ActiveLoop& loop) = 0;
  virtual void suspended(ActiveLoop& loop) = 0;
  virtual void window_event(ActiveLoop& loop, WindowId id, WindowEvent user_event) = 0;
  // The runtime's own user-event queue has something (or may have: spurious calls are fine).
  virtual void user_events(ActiveLoop& loop) = 0;
  virtual Flow about_to_wait(ActiveLoop& loop) = 0;
  virtual void exiting(ActiveLoop& loop) = 0;
};

} // namespace tavok_ui::eventloop
