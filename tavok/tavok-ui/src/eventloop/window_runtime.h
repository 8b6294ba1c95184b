// The runtime record the event loop drives, for any application: lifecycle (resumed,
// suspended, exiting), user events, window events, and idle time with the key repeat and
// pending gestures. The application is reached only through its adapter (detail::AppPort),
// which applies AnyMsg and builds views. Everything runs on the event-loop thread.
//
// The main window's events are handled in input.h and pointer.h, the frame in redraw.h, the
// secondary windows in secondary_input.h; they reach the runtime through HandlerContext.
#pragma once

#include "eventloop/handler_context.h"
#include "eventloop/platform.h"
#include "runtime_state.h"

#include <tavok_ui/runtime.h>

#include <cstdint>
#include <optional>
#include <source_location>
#include <vector>

namespace tavok_ui::eventloop {

class WindowRuntime : public Handler, public HandlerContext {
public:
  // `app` outlives the runtime; the runtime never calls it from its destructor.
  explicit WindowRuntime(detail::AppPort& app) : m_app(app) {}

  void resumed(ActiveLoop& loop) override;
  void suspended(ActiveLoop& loop) override;
  void exiting(ActiveLoop&) override {}
  void user_events(ActiveLoop& loop) override;
  void window_event(ActiveLoop& loop, WindowId id, WindowEvent e) override;
  Flow about_to_wait(ActiveLoop& loop) override;

  void dispatch_model(ActiveLoop& loop, const tavok_compositor::AnyMsg& msg,
                      std::source_location where = std::source_location::current()) override;
  void apply(ActiveLoop& loop, const tavok_compositor::AnyMsg& msg,
             std::source_location where = std::source_location::current()) override;
  // A queued event other than an application message.
  void control_event(ActiveLoop& loop, detail::ControlEvent e);
  void report_size(ActiveLoop& loop) override;
  void rebuild_gpu_after_device_loss(ActiveLoop& loop) override;

  detail::AppPort& app() const override { return m_app; }
  void require_model() const override;
  tavok_compositor::ViewNode timed_view() const override;
  std::optional<tavok_compositor::ViewNode> timed_view_overlay() const override;

private:
  // Runs `update` through the watchdog; when it changed the model, the frame is redone.
  template <typename Update>
  void apply_timed(ActiveLoop& loop, Update&& update, std::source_location where);
  void accessible_action(ActiveLoop& loop, const AccessibilityEvent& e);

  detail::AppPort& m_app;
  Flow m_last_flow;
};

// An application's adapter and the window runtime over it in one object, as run() pairs them:
// what tests and benchmarks drive with injected events.
template <App A> class PairedRuntime : public Runtime<A>, public WindowRuntime {
public:
  using MessageQueue = typename Runtime<A>::MessageQueue;
  explicit PairedRuntime(std::shared_ptr<MessageQueue> queue)
      : Runtime<A>(std::move(queue)), WindowRuntime(static_cast<detail::AppPort&>(*this)) {}
  PairedRuntime(std::shared_ptr<MessageQueue> queue, Handle<typename A::Msg> other)
      : Runtime<A>(std::move(queue), std::move(other)),
        WindowRuntime(static_cast<detail::AppPort&>(*this)) {}

  using WindowRuntime::dispatch_model;
  void dispatch_model(ActiveLoop& loop, typename A::Msg msg) {
    WindowRuntime::dispatch_model(loop, tavok_compositor::AnyMsg::of(std::move(msg)));
  }
};

} // namespace tavok_ui::eventloop
