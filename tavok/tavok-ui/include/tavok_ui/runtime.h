// The runtime record the event loop drives: lifecycle (resumed, suspended, exiting), user
// events, window events, and idle time with the key repeat and pending gestures. Everything
// runs on the event-loop thread.
//
// Sections: lifecycle · applying messages · user events · window events · idle. The main
// window's events are handled in eventloop/input.h, the frame in eventloop/redraw.h.
#pragma once

#include <tavok_ui/a11y/acciones.h>
#include <tavok_ui/a11y/empuje.h>
#include <tavok_ui/app.h>
#include <tavok_ui/eventloop/perf.h>
#include <tavok_ui/eventloop/secondary.h>
#include <tavok_ui/eventloop/teclas.h>
#include <tavok_ui/eventloop/vigia.h>
#include <tavok_ui/fatal.h>
#include <tavok_ui/presencia.h>
#include <tavok_ui/runtime_state.h>

#include <algorithm>
#include <source_location>

namespace tavok_ui {

template <App A> class Runtime;

namespace eventloop::redraw {
template <App A> void handle_redraw(RuntimeState<A>& state, BucleActivo& bucle);
template <App A> void invalidar_render(RuntimeState<A>& state);
} // namespace eventloop::redraw
namespace eventloop::input {
template <App A> void toque(Runtime<A>& rt, BucleActivo& bucle, const ev::Toque& t);
template <App A>
void handle_primary_window_event(Runtime<A>& rt, BucleActivo& bucle, EventoVentana e);
} // namespace eventloop::input
namespace eventloop::secondary {
template <App A> void open_window(Runtime<A>& rt, BucleActivo& bucle, const evento::OpenWindow& o);
template <App A> void close_window(Runtime<A>& rt, std::uint64_t id);
template <App A> std::optional<std::size_t> indice_de_ventana(const Runtime<A>& rt, VentanaId v);
template <App A>
void handle_secondary_event(Runtime<A>& rt, BucleActivo& bucle, std::size_t i, EventoVentana e);
} // namespace eventloop::secondary

template <App A> class Runtime final : public eventloop::Manejador {
public:
  using Model = typename A::Model;
  using Msg = typename A::Msg;
  using Cola = typename Handle<Msg>::Cola;
  using BucleActivo = eventloop::BucleActivo;

  // The runtime's handle is the Proxy form over `cola`.
  explicit Runtime(std::shared_ptr<Cola> cola) : handle(Handle<Msg>::proxy(cola)), m_cola(cola) {}
  // Only for checking the refusal of other forms.
  Runtime(std::shared_ptr<Cola> cola, Handle<Msg> otro) : handle(std::move(otro)), m_cola(cola) {}

  // The finger that emulates the left mouse button, while one is down.
  std::optional<std::uint64_t> touch_finger;
  std::optional<RuntimeState<A>> state;
  std::optional<Model> preserved_model;
  Handle<Msg> handle;
  // Open secondary windows in opening order.
  std::vector<eventloop::secondary::SecondaryState> secondaries;

  // ---------------------------------------------------------------- lifecycle

  void resumed(BucleActivo& bucle) override {
    if (state)
      return;
    timing_hito("resumed:entrada");
    const TamanoLogico tam = A::initial_size();
    auto ventana = bucle.crear_ventana(std::string(A::title()), tam.ancho, tam.alto);
    if (!ventana)
      fatal("create window: " + ventana.error());
    switch (handle.forma()) {
    case Handle<Msg>::Forma::Proxy:
      break;
    case Handle<Msg>::Forma::Detached:
      fatal("internal error: entered unreachable code: resumed sin event loop real");
    case Handle<Msg>::Forma::Lifted:
      fatal("internal error: entered unreachable code: el runtime nunca corre con un handle "
            "lifteado");
    }
    eventloop::GraficosPtr graficos;
    if (ventana->nativa)
      graficos = eventloop::levantar_graficos(ventana->nativa);
    auto typesetter = std::make_unique<tavok_text::Typesetter>();
    bucle.pedir_redibujo(ventana->id);

    std::optional<Model> model = std::exchange(preserved_model, std::nullopt);
    if (!model) {
      // init runs once per process: a preserved model is re-used on every later bring-up.
      model.emplace(eventloop::vigia::cronometrar(
          eventloop::vigia::umbral_ms(), [&] { return A::init(handle); },
          [](double ms) { eventloop::vigia::avisar_init(ms); }));
    }
    state.emplace();
    state->window = std::move(*ventana);
    state->graficos = std::move(graficos);
    state->typesetter = std::move(typesetter);
    state->model = std::move(model);
    if (eventloop::perf::boundary_hint())
      state->boundary_detector.emplace();
    state->a11y_tree_id = state->window.id;
    state->a11y = bucle.crear_adaptador_a11y(state->window.id, [cola = m_cola](EventoAccesibilidad e) {
      cola->enviar(UserEvent<Msg>{evento::Accessibility{std::move(e)}});
    });
    bucle.mostrar(state->window.id);
  }

  void suspended(BucleActivo&) override {
    secondaries.clear();
    if (state) {
      std::optional<Model> model = std::move(state->model);
      state.reset();
      if (model)
        preserved_model = std::move(model);
    }
    touch_finger.reset();
  }

  void exiting(BucleActivo&) override {}

  // ---------------------------------------------------------------- applying messages

  void dispatch_model(BucleActivo& bucle, Msg msg,
                      std::source_location donde = std::source_location::current()) {
    if (!state)
      return; // lost while suspended
    aplicar(bucle, std::move(msg), donde);
  }

  // ---------------------------------------------------------------- user events

  void user_events(BucleActivo& bucle) override {
    eventloop::perf::CronometroOtros cronometro;
    for (auto& e : m_cola->tomar_todo())
      user_event(bucle, std::move(e));
  }

  void user_event(BucleActivo& bucle, UserEvent<Msg> e) {
    std::visit([&](auto& v) { on_user(bucle, v); }, e);
  }

  // ---------------------------------------------------------------- window events

  void window_event(BucleActivo& bucle, eventloop::VentanaId id, eventloop::EventoVentana e) override {
    // Event work between frames is timed for the statistics; the frame itself is not.
    std::optional<eventloop::perf::CronometroOtros> cronometro;
    if (!std::holds_alternative<eventloop::ev::RedibujoPedido>(e))
      cronometro.emplace();
    if (const auto i = eventloop::secondary::indice_de_ventana(*this, id)) {
      eventloop::secondary::handle_secondary_event(*this, bucle, *i, std::move(e));
      return;
    }
    // One finger at a time acts as the left mouse button.
    if (auto* t = std::get_if<eventloop::ev::Toque>(&e)) {
      eventloop::input::toque(*this, bucle, *t);
      return;
    }
    eventloop::input::handle_primary_window_event(*this, bucle, std::move(e));
  }

  // ---------------------------------------------------------------- idle

  eventloop::Flujo about_to_wait(BucleActivo& bucle) override {
    using eventloop::Flujo;
    eventloop::perf::CronometroOtros cronometro;
    if (!state)
      return m_ultimo_flujo;
    const Instante ahora = bucle.ahora();
    bool sondear = false;

    // 1. Key repeat: one polling turn first, so a release already queued cancels it.
    if (!state->repeticion_plataforma && state->repeticion.deadline &&
        ahora >= *state->repeticion.deadline) {
      if (!state->repeticion.due) {
        state->repeticion.due = true;
        sondear = true;
      } else {
        state->repeticion.due = false;
        state->repeticion.deadline = ahora + kRepeticion;
        const auto& held = *state->repeticion.tecla;
        tavok_entrada::KeyEvent evento{tecla_de_ventana(held.logica), held.texto, state->modifiers,
                                       tavok_entrada::KeyState::Pressed, true};
        if (auto msg = A::on_key(modelo(), evento))
          aplicar(bucle, std::move(*msg));
      }
    }
    // 2. Long press.
    if (state && state->long_press && ahora >= state->long_press->deadline) {
      auto pendiente = std::move(*state->long_press);
      state->long_press.reset();
      if (auto msg = pendiente.outcome.resolver())
        aplicar(bucle, std::move(*msg));
    }
    // 3. Pending click.
    if (state && state->pending_click.deadline && state->pending_click.armed &&
        ahora >= *state->pending_click.deadline) {
      auto msg = std::move(state->pending_click.msg);
      state->pending_click = {};
      if (msg)
        aplicar(bucle, std::move(*msg));
    }
    // 4. Sleep until the earliest deadline still set, or until the next event.
    m_ultimo_flujo = sondear ? Flujo{Flujo::Tipo::Sondear} : espera(*state);
    return m_ultimo_flujo;
  }

  // After a device loss: the GPU objects are made again for the same window and everything
  // else is kept; the next frame is built in full. A failure leaves the loss set and asks for
  // another frame, which tries again.
  void rebuild_gpu_after_device_loss(BucleActivo& bucle) {
    if (!state)
      return;
    state->device_lost = false;
    if (!state->graficos)
      return;
    if (!eventloop::rehacer_graficos(*state->graficos)) {
      state->device_lost = true;
      bucle.pedir_redibujo(state->window.id);
      return;
    }
    eventloop::redraw::invalidar_render(*state);
    state->last_gpu_work.reset();
    bucle.pedir_redibujo(state->window.id);
    if (!state)
      fatal("state recién puesto");
    for (auto& s : secondaries)
      eventloop::secondary::rehacer_superficie(s, *state, bucle);
    eventloop::avisar_stack_reconstruido(secondaries.size());
  }

  // The model, which must be present outside update (fatal error "model" otherwise).
  const Model& modelo() const {
    if (!state || !state->model)
      fatal("model");
    return *state->model;
  }

  // Update through the watchdog, discard the render cache, request a redraw; a message that
  // changes nothing does none of these.
  void aplicar(BucleActivo& bucle, Msg msg,
               std::source_location donde = std::source_location::current()) {
    if (!state->model)
      fatal("model");
    if constexpr (AppWithIdleMessages<A>) {
      if (A::changes_nothing(*state->model, msg))
        return;
    }
    Model viejo = std::move(*state->model);
    state->model.reset();
    state->model.emplace(
        eventloop::vigia::aplicar_update<A>(std::move(viejo), std::move(msg), handle, donde));
    eventloop::redraw::invalidar_render(*state);
    bucle.pedir_redibujo(state->window.id);
  }

private:
  static eventloop::Flujo espera(const RuntimeState<A>& s) {
    using eventloop::Flujo;
    std::optional<Instante> hasta;
    auto considerar = [&](std::optional<Instante> t) {
      if (t)
        hasta = hasta ? std::min(*hasta, *t) : *t;
    };
    if (s.long_press)
      considerar(s.long_press->deadline);
    if (!s.repeticion_plataforma)
      considerar(s.repeticion.deadline);
    if (s.pending_click.armed)
      considerar(s.pending_click.deadline);
    if (hasta)
      return {Flujo::Tipo::Hasta, *hasta};
    return {Flujo::Tipo::Esperar};
  }

  void on_user(BucleActivo& bucle, evento::Message<Msg>& m) {
    dispatch_model(bucle, std::move(m.msg));
  }
  void on_user(BucleActivo& bucle, evento::Exit&) { bucle.salir(); }
  void on_user(BucleActivo& bucle, evento::OpenWindow& o) {
    eventloop::secondary::open_window(*this, bucle, o);
  }
  void on_user(BucleActivo&, evento::CloseWindow& c) { eventloop::secondary::close_window(*this, c.id); }
  void on_user(BucleActivo& bucle, evento::Minimize& m) {
    if (state)
      bucle.minimizar(state->window.id, m.minimizar);
  }
  void on_user(BucleActivo& bucle, evento::Fullscreen& f) {
    if (state)
      bucle.pantalla_completa(state->window.id, f.completa);
  }
  void on_user(BucleActivo&, evento::Wake&) {}
  void on_user(BucleActivo& bucle, evento::Accessibility& a) {
    if (!state)
      return;
    switch (a.evento.tipo) {
    case EventoAccesibilidad::Tipo::ArbolInicial:
      // Without a kept frame there is no tree to describe yet: the next frame brings it.
      if (!state->render_cache)
        bucle.pedir_redibujo(state->window.id);
      else
        a11y::push_a11y_tree(*state);
      return;
    case EventoAccesibilidad::Tipo::Desactivada:
      return;
    case EventoAccesibilidad::Tipo::Accion:
      accion_accesible(bucle, a.evento);
      return;
    }
  }

  // An action from assistive technology on a node of the last full frame.
  void accion_accesible(BucleActivo& bucle, const EventoAccesibilidad& e) {
    using Accion = EventoAccesibilidad::Accion;
    if (!state->render_cache)
      return; // ids resolve against the kept frame only
    const auto& cache = *state->render_cache;
    if (const auto injerto = a11y::injerto_de(e.nodo)) {
      auto msg = a11y::accion_injertada(cache.mounted, cache.computed_layout, *injerto, e.accion)
                     .template clone<Msg>();
      if (msg)
        aplicar(bucle, std::move(*msg));
      return;
    }
    const auto idx = a11y::mounted_idx_for(e.nodo);
    if (!idx || *idx >= cache.mounted.nodes.size())
      return;
    switch (e.accion) {
    case Accion::Click:
    case Accion::Collapse:
    case Accion::Expand: {
      auto msg = a11y::accion_propia(cache.mounted, cache.computed_layout, *idx, e.accion)
                     .template clone<Msg>();
      if (msg)
        aplicar(bucle, std::move(*msg));
      return;
    }
    case Accion::Focus:
      (void)modelo();
      state->focus = cache.mounted.nodes[*idx].rare_or_default().focus_key;
      eventloop::redraw::invalidar_render(*state);
      bucle.pedir_redibujo(state->window.id);
      return;
    case Accion::ScrollIntoView:
    case Accion::Otra:
      return;
    }
  }
  void on_user(BucleActivo&, evento::TextHook&) {
    if (state)
      (void)modelo();
  }
  void on_user(BucleActivo&, evento::PathRequest& p) {
    try {
      p.respuesta.set_value(std::nullopt);
    } catch (const std::future_error&) {
    }
  }

  std::shared_ptr<Cola> m_cola;
  eventloop::Flujo m_ultimo_flujo;
};

} // namespace tavok_ui

#include <tavok_ui/eventloop/input.h>
#include <tavok_ui/eventloop/redraw.h>
#include <tavok_ui/eventloop/secondary_rt.h>
