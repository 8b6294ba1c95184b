// What the window runtime hands the handlers it calls (the main window's input, pointer and
// wheel, the secondary windows, the frame, the accessibility tree): the windows' state, the
// application, and the way back into update. The handlers see this, not the runtime.
#pragma once

#include "eventloop/platform.h"
#include "eventloop/secondary.h"
#include "runtime_state.h"

#include <tavok_ui/runtime.h>

#include <cstdint>
#include <optional>
#include <source_location>
#include <vector>

namespace tavok_ui::eventloop {

class HandlerContext {
public:
  // The finger that emulates the left mouse button, while one is down.
  std::optional<std::uint64_t> touch_finger;
  std::optional<RuntimeState> state;
  // Open secondary windows in opening order.
  std::vector<secondary::SecondaryState> secondaries;

  // A message from outside the input handlers; lost while suspended.
  virtual void dispatch_model(ActiveLoop& loop, const tavok_compositor::AnyMsg& msg,
                              std::source_location where = std::source_location::current()) = 0;
  // Update through the watchdog, discard the render cache, request a redraw; a message that
  // changes nothing (or none at all) does none of these. The state must be present.
  virtual void apply(ActiveLoop& loop, const tavok_compositor::AnyMsg& msg,
                     std::source_location where = std::source_location::current()) = 0;
  // Hands the application the size the main view is laid out in next, as a message through
  // update (for an application with the resize hook). The state must be present.
  virtual void report_size(ActiveLoop& loop) = 0;
  // After a device loss: the GPU objects are made again for the same window and everything
  // else is kept; the next frame is built in full. A failure leaves the loss set and asks for
  // another frame, which tries again.
  virtual void rebuild_gpu_after_device_loss(ActiveLoop& loop) = 0;

  virtual detail::AppPort& app() const = 0;
  // A fatal error ("model") unless the model is present, as outside update it must be.
  virtual void require_model() const = 0;
  // The application's views, timed by the watchdog.
  virtual tavok_compositor::ViewNode timed_view() const = 0;
  virtual std::optional<tavok_compositor::ViewNode> timed_view_overlay() const = 0;

protected:
  ~HandlerContext() = default;
};

} // namespace tavok_ui::eventloop
