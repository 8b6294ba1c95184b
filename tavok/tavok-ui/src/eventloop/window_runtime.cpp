// Sections: lifecycle · applying messages · user events · window events · idle.
#include "eventloop/window_runtime.h"

#include "a11y/actions.h"
#include "a11y/push.h"
#include "eventloop/input.h"
#include "eventloop/keys.h"
#include "eventloop/perf.h"
#include "eventloop/redraw.h"
#include "eventloop/secondary_input.h"
#include "eventloop/watchdog.h"

#include <tavok_ui/fatal.h>
#include <tavok_ui/timing.h>

#include <algorithm>
#include <future>

namespace tavok_ui::eventloop {

using tavok_compositor::AnyMsg;

// ---------------------------------------------------------------- lifecycle

void WindowRuntime::resumed(ActiveLoop& bucle) {
  if (state)
    return;
  timing_hito("resumed:entrada");
  const LogicalSize tam = m_app.initial_size();
  auto ventana = bucle.create_window(m_app.title(), tam.ancho, tam.alto);
  if (!ventana)
    fatal("create window: " + ventana.error());
  m_app.require_loop_handle();
  GraphicsPtr graficos;
  if (ventana->native)
    graficos = levantar_graficos(ventana->native);
  auto typesetter = std::make_unique<tavok_text::Typesetter>();
  bucle.request_redraw(ventana->id);

  // init runs once per process: a preserved model is re-used on every later bring-up.
  if (!m_app.restore_model()) {
    vigia::cronometrar(
        vigia::umbral_ms(),
        [&] {
          m_app.init_model();
          return true;
        },
        [](double ms) { vigia::avisar_init(ms); });
  }
  state.emplace();
  state->window = std::move(*ventana);
  state->graficos = std::move(graficos);
  state->typesetter = std::move(typesetter);
  if (perf::boundary_hint())
    state->boundary_detector.emplace();
  state->a11y_tree_id = state->window.id;
  state->a11y = bucle.create_a11y_adapter(state->window.id, m_app.accessibility_poster());
  bucle.show(state->window.id);
  // The model, new or preserved, learns the size of this window before its first frame.
  report_size(bucle);
}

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
void WindowRuntime::apply_timed(ActiveLoop& bucle, Update&& update, std::source_location donde) {
  const double umbral = vigia::umbral_ms();
  const bool cambio = vigia::cronometrar(umbral, std::forward<Update>(update), [&](double ms) {
    vigia::avisar_update(donde, ms, umbral);
  });
  if (!cambio)
    return;
  redraw::invalidar_render(*state);
  bucle.request_redraw(state->window.id);
}

void WindowRuntime::apply(ActiveLoop& bucle, const AnyMsg& msg, std::source_location donde) {
  apply_timed(bucle, [&] { return m_app.apply(msg); }, donde);
}

void WindowRuntime::dispatch_model(ActiveLoop& bucle, const AnyMsg& msg,
                                   std::source_location donde) {
  if (!state)
    return; // lost while suspended
  apply(bucle, msg, donde);
}

void WindowRuntime::report_size(ActiveLoop& bucle) {
  const auto [ancho, alto] = redraw::frame_size(*state, bucle);
  apply(bucle, m_app.on_resize({static_cast<double>(ancho), static_cast<double>(alto)}));
}

void WindowRuntime::require_model() const {
  if (!m_app.has_model())
    fatal("model");
}

tavok_compositor::ViewNode WindowRuntime::timed_view() const {
  require_model();
  const double t = vigia::umbral_view_ms();
  return vigia::cronometrar(
      t, [&] { return m_app.view(); }, [&](double ms) { vigia::avisar_view(ms, t); });
}

std::optional<tavok_compositor::ViewNode> WindowRuntime::timed_view_overlay() const {
  require_model();
  const double t = vigia::umbral_view_ms();
  return vigia::cronometrar(
      t, [&] { return m_app.view_overlay(); },
      [&](double ms) { vigia::avisar_vista("view_overlay()", ms, t); });
}

// ---------------------------------------------------------------- user events

void WindowRuntime::user_events(ActiveLoop& bucle) {
  perf::CronometroOtros cronometro;
  struct Sink final : detail::UserEventSink {
    WindowRuntime& rt;
    ActiveLoop& bucle;
    Sink(WindowRuntime& r, ActiveLoop& b) : rt(r), bucle(b) {}
    void own_message(const std::function<bool()>& update) override {
      if (!rt.state)
        return; // lost while suspended
      rt.apply_timed(bucle, update, std::source_location::current());
    }
    void control(detail::ControlEvent e) override { rt.control_event(bucle, std::move(e)); }
  } sink(*this, bucle);
  m_app.drain_user_events(sink);
}

void WindowRuntime::control_event(ActiveLoop& bucle, detail::ControlEvent e) {
  std::visit(
      [&](auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, evento::Exit>) {
          bucle.salir();
        } else if constexpr (std::is_same_v<T, evento::OpenWindow>) {
          secondary::open_window(*this, bucle, v);
        } else if constexpr (std::is_same_v<T, evento::CloseWindow>) {
          secondary::close_window(*this, v.id);
        } else if constexpr (std::is_same_v<T, evento::Minimize>) {
          if (state)
            bucle.minimize(state->window.id, v.minimize);
        } else if constexpr (std::is_same_v<T, evento::Fullscreen>) {
          if (state)
            bucle.fullscreen(state->window.id, v.completa);
        } else if constexpr (std::is_same_v<T, evento::Wake>) {
        } else if constexpr (std::is_same_v<T, evento::Accessibility>) {
          if (!state)
            return;
          switch (v.evento.kind) {
          case AccessibilityEvent::Kind::InitialTree:
            // Without a kept frame there is no tree to describe yet: the next frame brings it.
            if (!state->render_cache)
              bucle.request_redraw(state->window.id);
            else
              a11y::push_a11y_tree(*this);
            return;
          case AccessibilityEvent::Kind::Disabled:
            return;
          case AccessibilityEvent::Kind::Action:
            accessible_action(bucle, v.evento);
            return;
          }
        } else if constexpr (std::is_same_v<T, evento::TextHook>) {
          if (state)
            require_model();
        } else if constexpr (std::is_same_v<T, evento::PathRequest>) {
          try {
            v.respuesta.set_value(std::nullopt);
          } catch (const std::future_error&) {
          }
        }
      },
      e);
}

// An action from assistive technology on a node of the last full frame.
void WindowRuntime::accessible_action(ActiveLoop& bucle, const AccessibilityEvent& e) {
  using Action = AccessibilityEvent::Action;
  if (!state->render_cache)
    return; // ids resolve against the kept frame only
  const auto& cache = *state->render_cache;
  if (const auto injerto = a11y::graft_of(e.nodo)) {
    const AnyMsg msg =
        a11y::grafted_action(cache.mounted, cache.computed_layout, *injerto, e.action);
    apply(bucle, msg);
    return;
  }
  const auto idx = a11y::mounted_idx_for(e.nodo);
  if (!idx || *idx >= cache.mounted.nodes.size())
    return;
  switch (e.action) {
  case Action::Click:
  case Action::Collapse:
  case Action::Expand: {
    const AnyMsg msg = a11y::accion_propia(cache.mounted, cache.computed_layout, *idx, e.action);
    apply(bucle, msg);
    return;
  }
  case Action::Focus:
    require_model();
    state->focus = cache.mounted.nodes[*idx].rare_or_default().focus_key;
    redraw::invalidar_render(*state);
    bucle.request_redraw(state->window.id);
    return;
  case Action::ScrollIntoView:
  case Action::Otra:
    return;
  }
}

// ---------------------------------------------------------------- window events

void WindowRuntime::window_event(ActiveLoop& bucle, WindowId id, WindowEvent e) {
  // Event work between frames is timed for the statistics; the frame itself is not.
  std::optional<perf::CronometroOtros> cronometro;
  if (!std::holds_alternative<ev::RedrawRequested>(e))
    cronometro.emplace();
  if (const auto i = secondary::window_index(*this, id)) {
    secondary::handle_secondary_event(*this, bucle, *i, std::move(e));
    return;
  }
  // One finger at a time acts as the left mouse button.
  if (auto* t = std::get_if<ev::Touch>(&e)) {
    input::toque(*this, bucle, *t);
    return;
  }
  input::handle_primary_window_event(*this, bucle, std::move(e));
}

void WindowRuntime::rebuild_gpu_after_device_loss(ActiveLoop& bucle) {
  if (!state)
    return;
  state->device_lost = false;
  if (!state->graficos)
    return;
  if (!rehacer_graficos(*state->graficos)) {
    state->device_lost = true;
    bucle.request_redraw(state->window.id);
    return;
  }
  redraw::invalidar_render(*state);
  state->last_gpu_work.reset();
  bucle.request_redraw(state->window.id);
  for (auto& s : secondaries)
    secondary::rebuild_surface(s, *state, bucle);
  notify_stack_rebuilt(secondaries.size());
}

// ---------------------------------------------------------------- idle

namespace {

Flow espera(const RuntimeState& s) {
  std::optional<Instant> hasta;
  auto considerar = [&](std::optional<Instant> t) {
    if (t)
      hasta = hasta ? std::min(*hasta, *t) : *t;
  };
  considerar(s.long_press.wake_at());
  if (!s.platform_repeat)
    considerar(s.repeat.deadline);
  considerar(s.pending_click.wake_at());
  if (hasta)
    return {Flow::Kind::Hasta, *hasta};
  return {Flow::Kind::Wait};
}

} // namespace

Flow WindowRuntime::about_to_wait(ActiveLoop& bucle) {
  perf::CronometroOtros cronometro;
  if (!state)
    return m_last_flow;
  const Instant ahora = bucle.ahora();
  bool sondear = false;

  // 1. Key repeat: one polling turn first, so a release already queued cancels it.
  if (!state->platform_repeat && state->repeat.deadline && ahora >= *state->repeat.deadline) {
    if (!state->repeat.due) {
      state->repeat.due = true;
      sondear = true;
    } else {
      state->repeat.due = false;
      state->repeat.deadline = ahora + kRepeat;
      const auto& held = *state->repeat.tecla;
      tavok_entrada::KeyEvent evento{tecla_de_ventana(held.logical), held.texto, state->modifiers,
                                     tavok_entrada::KeyState::Pressed, true};
      apply(bucle, m_app.on_key(evento));
    }
  }
  // 2. Long press.
  if (state) {
    if (const auto g = state->long_press.idle(ahora))
      apply(bucle, g->resolver());
  }
  // 3. Pending click.
  if (state) {
    if (const auto msg = state->pending_click.idle(ahora))
      apply(bucle, msg);
  }
  // 4. Sleep until the earliest deadline still set, or until the next event.
  m_last_flow = sondear ? Flow{Flow::Kind::Poll} : espera(*state);
  return m_last_flow;
}

} // namespace tavok_ui::eventloop
