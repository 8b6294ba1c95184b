// Sections: lifecycle · applying messages · user events · window events · idle.
#include "eventloop/window_runtime.h"

#include "a11y/actions.h"
#include "a11y/push.h"
#include "eventloop/input.h"
#include "eventloop/keys.h"
#include "eventloop/perf.h"
#include "eventloop/redraw.h"
#include "eventloop/secondary_input.h"
#include "eventloop/vigia.h"

#include <tavok_ui/fatal.h>
#include <tavok_ui/timing.h>

#include <algorithm>
#include <future>

namespace tavok_ui::eventloop {

using tavok_compositor::AnyMsg;

// ---------------------------------------------------------------- lifecycle

void WindowRuntime::resumed(ActiveLoop& loop) {
  // With state already present this returns at once, so a repeated resume creates no second
  // window.
  if (state)
    return;
  timing_hito("resumed:entrada");
  const LogicalSize size = m_app.initial_size();
  auto window = loop.create_window(m_app.title(), size.width, size.height);
  if (!window)
    fatal("create window: " + window.error());
  m_app.require_loop_handle();
  GraphicsPtr graphics;
  // Without a native handle, graphics stays null; rebuild and idle warming both check for that.
  if (window->native)
    graphics = start_graphics(window->native);
  auto typesetter = std::make_unique<tavok_text::Typesetter>();
  loop.request_redraw(window->id);

  // init runs once per process: a preserved model is re-used on every later bring-up.
  if (!m_app.restore_model()) {
    // init is timed against the update threshold. The lambda returns true only because time_call
    // must return a value.
    vigia::time_call(
        vigia::umbral_ms(),
        [&] {
          m_app.init_model();
          return true;
        },
        [](double ms) { vigia::warn_init(ms); });
  }
  // state is filled only after the model exists; until then dispatch_model and the sink drop
  // messages.
  state.emplace();
  state->window = std::move(*window);
  state->graphics = std::move(graphics);
  state->typesetter = std::move(typesetter);
  if (perf::boundary_hint())
    state->boundary_detector.emplace();
  state->a11y_tree_id = state->window.id;
  state->a11y = loop.create_a11y_adapter(state->window.id, m_app.accessibility_poster());
  loop.show(state->window.id);
  // The model, new or preserved, learns the size of this window before its first frame.
  report_size(loop);
}

// The model is handed to keep_model when the primary state is dropped, so the next resumed finds
// it through restore_model.
void WindowRuntime::suspended(ActiveLoop&) {
  secondaries.clear();
  if (state) {
    state.reset();
    m_app.keep_model();
  }
  touch_finger.reset();
}

// ---------------------------------------------------------------- applying messages

template <typename Update>
void WindowRuntime::apply_timed(ActiveLoop& loop, Update&& update, std::source_location where) {
  const double limit = vigia::umbral_ms();
  const bool changed = vigia::time_call(limit, std::forward<Update>(update),
                                        [&](double ms) { vigia::warn_update(where, ms, limit); });
  // false means the model did not change, so neither the render cache nor a redraw is touched.
  if (!changed)
    return;
  redraw::invalidar_render(*state);
  loop.request_redraw(state->window.id);
}

void WindowRuntime::apply(ActiveLoop& loop, const AnyMsg& msg, std::source_location where) {
  apply_timed(
      loop, [&] { return m_app.apply(msg); }, where);
}

void WindowRuntime::dispatch_model(ActiveLoop& loop, const AnyMsg& msg,
                                   std::source_location where) {
  if (!state)
    return; // lost while suspended
  apply(loop, msg, where);
}

void WindowRuntime::report_size(ActiveLoop& loop) {
  // The frame size is converted to doubles and goes through apply like any message, so a changed
  // model invalidates the render and requests a redraw.
  const auto [width, height] = redraw::frame_size(*state, loop);
  apply(loop, m_app.on_resize({static_cast<double>(width), static_cast<double>(height)}));
}

void WindowRuntime::require_model() const {
  if (!m_app.has_model())
    fatal("model");
}

tavok_compositor::ViewNode WindowRuntime::timed_view() const {
  require_model();
  const double t = vigia::umbral_view_ms();
  // Slow views go through warn_view, so the first slow view of the thread prints only the
  // cold-cache notice.
  return vigia::time_call(
      t, [&] { return m_app.view(); }, [&](double ms) { vigia::warn_view(ms, t); });
}

std::optional<tavok_compositor::ViewNode> WindowRuntime::timed_view_overlay() const {
  require_model();
  const double t = vigia::umbral_view_ms();
  // The overlay has no first-view exception, and "view_overlay()" keeps a worst time separate from
  // "view()".
  return vigia::time_call(
      t, [&] { return m_app.view_overlay(); },
      [&](double ms) { vigia::avisar_vista("view_overlay()", ms, t); });
}

// ---------------------------------------------------------------- user events

void WindowRuntime::user_events(ActiveLoop& loop) {
  // The whole drain is timed as other work.
  perf::CronometroOtros stopwatch;
  struct Sink final : detail::UserEventSink {
    WindowRuntime& rt;
    ActiveLoop& loop;
    Sink(WindowRuntime& r, ActiveLoop& b) : rt(r), loop(b) {}
    void own_message(const std::function<bool()>& update) override {
      if (!rt.state)
        return; // lost while suspended
      // The location is captured on this line, so every update arriving through the sink shares
      // one watchdog site.
      rt.apply_timed(loop, update, std::source_location::current());
    }
    void control(detail::ControlEvent e) override { rt.control_event(loop, std::move(e)); }
  } sink(*this, loop);
  m_app.drain_user_events(sink);
}

void WindowRuntime::control_event(ActiveLoop& loop, detail::ControlEvent e) {
  std::visit(
      [&](auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, user_event::Exit>) {
          loop.quit();
        } else if constexpr (std::is_same_v<T, user_event::OpenWindow>) {
          secondary::open_window(*this, loop, v);
        } else if constexpr (std::is_same_v<T, user_event::CloseWindow>) {
          secondary::close_window(*this, v.id);
        } else if constexpr (std::is_same_v<T, user_event::Minimize>) {
          // Minimize and fullscreen act only when the primary window exists.
          if (state)
            loop.minimize(state->window.id, v.minimize);
        } else if constexpr (std::is_same_v<T, user_event::Fullscreen>) {
          if (state)
            loop.fullscreen(state->window.id, v.enable);
        } else if constexpr (std::is_same_v<T, user_event::Wake>) {
        } else if constexpr (std::is_same_v<T, user_event::Accessibility>) {
          if (!state)
            return;
          switch (v.user_event.kind) {
          // This replies to a request for the initial accessibility tree.
          case AccessibilityEvent::Kind::InitialTree:
            // Without a kept frame there is no tree to describe yet: the next frame brings it.
            if (!state->render_cache)
              loop.request_redraw(state->window.id);
            else
              a11y::push_a11y_tree(*this);
            return;
          case AccessibilityEvent::Kind::Disabled:
            return;
          case AccessibilityEvent::Kind::Action:
            accessible_action(loop, v.user_event);
            return;
          }
        } else if constexpr (std::is_same_v<T, user_event::TextHook>) {
          // TextHook only checks that a model exists, and only while the window state is present.
          if (state)
            require_model();
        } else if constexpr (std::is_same_v<T, user_event::PathRequest>) {
          // set_value throws future_error when the promise has no shared state or was already
          // satisfied; that case is dropped.
          try {
            v.reply.set_value(std::nullopt);
          } catch (const std::future_error&) {
          }
        }
      },
      e);
}

// An action from assistive technology on a node of the last full frame.
void WindowRuntime::accessible_action(ActiveLoop& loop, const AccessibilityEvent& e) {
  using Action = AccessibilityEvent::Action;
  if (!state->render_cache)
    return; // ids resolve against the kept frame only
  const auto& cache = *state->render_cache;
  // Grafted nodes are handled by grafted_action, without the index check below.
  if (const auto graft = a11y::graft_of(e.node)) {
    const AnyMsg msg = a11y::grafted_action(cache.mounted, cache.computed_layout, *graft, e.action);
    apply(loop, msg);
    return;
  }
  const auto idx = a11y::mounted_idx_for(e.node);
  // The index is checked against the kept frame's node count before use.
  if (!idx || *idx >= cache.mounted.nodes.size())
    return;
  switch (e.action) {
  case Action::Click:
  case Action::Collapse:
  case Action::Expand: {
    const AnyMsg msg = a11y::accion_propia(cache.mounted, cache.computed_layout, *idx, e.action);
    apply(loop, msg);
    return;
  }
  case Action::Focus:
    require_model();
    // Focus changes without a model update, so the render is invalidated and the redraw requested
    // by hand.
    state->focus = cache.mounted.nodes[*idx].rare_or_default().focus_key;
    redraw::invalidar_render(*state);
    loop.request_redraw(state->window.id);
    return;
  case Action::ScrollIntoView:
  case Action::Other:
    return;
  }
}

// ---------------------------------------------------------------- window events

void WindowRuntime::window_event(ActiveLoop& loop, WindowId id, WindowEvent e) {
  // Event work between frames is timed for the statistics; the frame itself is not.
  std::optional<perf::CronometroOtros> stopwatch;
  // The stopwatch runs only for events other than RedrawRequested.
  if (!std::holds_alternative<ev::RedrawRequested>(e))
    stopwatch.emplace();
  // Secondary windows take their events first; only the primary window reaches touch and input
  // handling.
  if (const auto i = secondary::window_index(*this, id)) {
    secondary::handle_secondary_event(*this, loop, *i, std::move(e));
    return;
  }
  // One finger at a time acts as the left mouse button.
  if (auto* t = std::get_if<ev::Touch>(&e)) {
    input::touch(*this, loop, *t);
    return;
  }
  input::handle_primary_window_event(*this, loop, std::move(e));
}

void WindowRuntime::rebuild_gpu_after_device_loss(ActiveLoop& loop) {
  if (!state)
    return;
  // The flag is cleared up front and set again only if the rebuild fails; that failure also
  // requests a redraw of the window.
  state->device_lost = false;
  if (!state->graphics)
    return;
  if (!rebuild_graphics(*state->graphics)) {
    state->device_lost = true;
    loop.request_redraw(state->window.id);
    return;
  }
  // After a rebuild, the cached render and last GPU work are dropped and every secondary surface
  // is rebuilt against the new state.
  redraw::invalidar_render(*state);
  state->last_gpu_work.reset();
  loop.request_redraw(state->window.id);
  for (auto& s : secondaries)
    secondary::rebuild_surface(s, *state, loop);
  notify_stack_rebuilt(secondaries.size());
}

// ---------------------------------------------------------------- idle

namespace {

// The earliest of the long-press, key-repeat and pending-click deadlines is used; the repeat
// deadline counts only without platform repeat. With a long press due at +500 ms and a click at
// +300 ms, the result is Until +300 ms. With none set, the loop waits.
Flow next_flow(const RuntimeState& s) {
  std::optional<Instant> until;
  auto consider = [&](std::optional<Instant> t) {
    if (t)
      until = until ? std::min(*until, *t) : *t;
  };
  consider(s.long_press.wake_at());
  if (!s.platform_repeat)
    consider(s.repeat.deadline);
  consider(s.pending_click.wake_at());
  if (until)
    return {Flow::Kind::Until, *until};
  return {Flow::Kind::Wait};
}

} // namespace

Flow WindowRuntime::about_to_wait(ActiveLoop& loop) {
  perf::CronometroOtros stopwatch;
  // Without state, the previous flow is returned unchanged.
  if (!state)
    return m_last_flow;
  const Instant now = loop.now();
  bool poll = false;

  // 1. Key repeat: one polling turn first, so a release already queued cancels it.
  if (!state->platform_repeat && state->repeat.deadline && now >= *state->repeat.deadline) {
    // Repeat takes two phases. The first pass past the deadline only marks it due and polls; if
    // the key is still held on the next pass, a repeat is sent and the deadline moves kRepeat past
    // now.
    if (!state->repeat.due) {
      state->repeat.due = true;
      poll = true;
    } else {
      state->repeat.due = false;
      state->repeat.deadline = now + kRepeat;
      const auto& held = *state->repeat.key;
      // The repeat is a Pressed event built from the held key's logical key and text and the
      // current modifiers.
      tavok_entrada::KeyEvent user_event{tecla_de_ventana(held.logical), held.text,
                                         state->modifiers, tavok_entrada::KeyState::Pressed, true};
      apply(loop, m_app.on_key(user_event));
    }
  }
  // 2. Long press.
  if (state) {
    // A due long press yields a gesture whose resolver produces the message to apply.
    if (const auto g = state->long_press.idle(now))
      apply(loop, g->resolver());
  }
  // 3. Pending click.
  if (state) {
    if (const auto msg = state->pending_click.idle(now))
      apply(loop, msg);
  }
  // 4. Sleep until the earliest deadline still set, or until the next event.
  m_last_flow = poll ? Flow{Flow::Kind::Poll} : next_flow(*state);
  // 5. Work left from the bring-up, only where it delays nothing already waiting.
  if (state && state->graphics && m_last_flow.kind != Flow::Kind::Poll && !loop.work_waiting())
    warm_when_idle(*state->graphics);
  return m_last_flow;
}

} // namespace tavok_ui::eventloop
