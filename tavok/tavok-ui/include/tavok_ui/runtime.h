// The runtime record the event loop drives: lifecycle (resumed, suspended, exiting), user
// events, window events, and idle time with the key repeat and pending gestures. Everything
// runs on the event-loop thread.
//
// Sections: lifecycle · applying messages · user events · window events · keyboard · idle.
#pragma once

#include <tavok_ui/app.h>
#include <tavok_ui/eventloop/teclas.h>
#include <tavok_ui/eventloop/vigia.h>
#include <tavok_ui/fatal.h>
#include <tavok_ui/presencia.h>
#include <tavok_ui/runtime_state.h>

#include <algorithm>
#include <source_location>

namespace tavok_ui {

namespace eventloop::redraw {
template <App A> void handle_redraw(RuntimeState<A>& state, BucleActivo& bucle);
template <App A> void invalidar_render(RuntimeState<A>& state);
} // namespace eventloop::redraw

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
      const double umbral = eventloop::vigia::umbral_ms();
      const auto inicio = std::chrono::steady_clock::now();
      model.emplace(A::init(handle));
      const double ms = eventloop::vigia::milisegundos(std::chrono::steady_clock::now() - inicio);
      if (umbral > 0.0 && ms >= umbral)
        eventloop::vigia::avisar_init(ms);
    }
    state.emplace();
    state->window = std::move(*ventana);
    state->graficos = std::move(graficos);
    state->typesetter = std::move(typesetter);
    state->model = std::move(model);
    bucle.mostrar(state->window.id);
  }

  void suspended(BucleActivo&) override {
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
    for (auto& e : m_cola->tomar_todo())
      user_event(bucle, std::move(e));
  }

  void user_event(BucleActivo& bucle, UserEvent<Msg> e) {
    std::visit([&](auto& v) { on_user(bucle, v); }, e);
  }

  // ---------------------------------------------------------------- window events

  void window_event(BucleActivo& bucle, eventloop::VentanaId, eventloop::EventoVentana e) override {
    // One finger at a time acts as the left mouse button.
    if (auto* t = std::get_if<eventloop::ev::Toque>(&e)) {
      toque(bucle, *t);
      return;
    }
    handle_primary_window_event(bucle, std::move(e));
  }

  // ---------------------------------------------------------------- idle

  eventloop::Flujo about_to_wait(BucleActivo& bucle) override {
    using eventloop::Flujo;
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
        tavok_entrada::KeyEvent evento{tecla_de_ventana(held.logica), held.texto,
                                       state->modifiers, tavok_entrada::KeyState::Pressed, true};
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

private:
  using TeclaPlataforma = eventloop::TeclaPlataforma;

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

  const Model& modelo() const {
    if (!state || !state->model)
      fatal("model");
    return *state->model;
  }

  // Update through the watchdog, discard the render cache, request a redraw.
  void aplicar(BucleActivo& bucle, Msg msg,
               std::source_location donde = std::source_location::current()) {
    if (!state->model)
      fatal("model");
    Model viejo = std::move(*state->model);
    state->model.reset();
    state->model.emplace(eventloop::vigia::aplicar_update<A>(std::move(viejo), std::move(msg),
                                                             handle, donde));
    eventloop::redraw::invalidar_render(*state);
    bucle.pedir_redibujo(state->window.id);
  }

  void on_user(BucleActivo& bucle, evento::Message<Msg>& m) { dispatch_model(bucle, std::move(m.msg)); }
  void on_user(BucleActivo& bucle, evento::Exit&) { bucle.salir(); }
  // Secondary windows are not offered by this runtime; nothing in the system opens one.
  void on_user(BucleActivo&, evento::OpenWindow&) {}
  void on_user(BucleActivo&, evento::CloseWindow&) {}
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
      bucle.pedir_redibujo(state->window.id);
      return;
    case EventoAccesibilidad::Tipo::Desactivada:
    case EventoAccesibilidad::Tipo::Accion:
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

  void toque(BucleActivo& bucle, const eventloop::ev::Toque& t) {
    using eventloop::FaseToque;
    namespace ev = eventloop::ev;
    auto pulsar = [&](bool pulsado) {
      handle_primary_window_event(bucle, ev::CursorMovido{t.x, t.y});
      handle_primary_window_event(bucle, ev::Boton{eventloop::BotonRaton::Izquierdo, pulsado});
    };
    if (!touch_finger) {
      if (t.fase == FaseToque::Inicio) {
        touch_finger = t.dedo;
        pulsar(true);
      }
      return;
    }
    if (t.dedo != *touch_finger)
      return;
    switch (t.fase) {
    case FaseToque::Inicio:
      pulsar(true);
      return;
    case FaseToque::Movimiento:
      handle_primary_window_event(bucle, ev::CursorMovido{t.x, t.y});
      return;
    case FaseToque::Fin:
    case FaseToque::Cancelado:
      touch_finger.reset();
      pulsar(false);
      return;
    }
  }

  void handle_primary_window_event(BucleActivo& bucle, eventloop::EventoVentana e) {
    namespace ev = eventloop::ev;
    if (!state)
      return;
    std::visit(
        [&](auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, ev::Redimensionada>) {
            if (state->graficos)
              eventloop::redimensionar_superficie(*state->graficos, v.ancho, v.alto);
            bucle.pedir_redibujo(state->window.id);
          } else if constexpr (std::is_same_v<T, ev::EscalaCambiada>) {
            bucle.pedir_redibujo(state->window.id);
          } else if constexpr (std::is_same_v<T, ev::CierrePedido>) {
            bucle.salir();
          } else if constexpr (std::is_same_v<T, ev::ArchivoSoltado>) {
            if (auto msg = A::on_file_drop(modelo(), std::move(v.ruta)))
              aplicar(bucle, std::move(*msg));
          } else if constexpr (std::is_same_v<T, ev::ModificadoresCambiados>) {
            state->modifiers = v.mods;
          } else if constexpr (std::is_same_v<T, ev::Tecla>) {
            teclado(bucle, v.tecla);
          } else if constexpr (std::is_same_v<T, ev::CursorMovido>) {
            state->cursor_x = v.x;
            state->cursor_y = v.y;
          } else if constexpr (std::is_same_v<T, ev::Boton>) {
            if (v.boton == eventloop::BotonRaton::Izquierdo)
              state->boton_izquierdo = v.pulsado;
          } else if constexpr (std::is_same_v<T, ev::RedibujoPedido>) {
            eventloop::redraw::handle_redraw(*state, bucle);
          }
          // The wheel and focus changes belong to the pointer paths.
        },
        e);
  }

  // ---------------------------------------------------------------- keyboard

  static bool repite_por_nombre(const eventloop::TeclaLogica& l) {
    if (l.tipo != eventloop::TeclaLogica::Tipo::Nombrada)
      return false;
    for (const char* n : {"ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Backspace", "Delete"})
      if (l.valor == n)
        return true;
    return false;
  }

  void teclado(BucleActivo& bucle, const TeclaPlataforma& t) {
    auto& s = *state;
    // Repeat bookkeeping.
    if (t.repeticion) {
      s.repeticion_plataforma = true;
      s.repeticion.desarmar();
    } else if (t.pulsada) {
      if (!s.repeticion_plataforma) {
        const auto& m = s.modifiers;
        const bool texto_sin_atajo = t.texto && !m.ctrl && !m.alt && !m.meta;
        if (repite_por_nombre(t.logica) || texto_sin_atajo) {
          s.repeticion.armar(t, bucle.ahora());
        } else {
          s.repeticion.desarmar();
        }
      }
    } else if (s.repeticion.tecla && s.repeticion.tecla->logica == t.logica) {
      s.repeticion.desarmar();
    }
    tavok_entrada::KeyEvent evento{tecla_de_ventana(t.logica), t.texto, s.modifiers,
                                   t.pulsada ? tavok_entrada::KeyState::Pressed
                                             : tavok_entrada::KeyState::Released,
                                   t.repeticion};
    if (auto msg = A::on_key(modelo(), evento))
      aplicar(bucle, std::move(*msg));
  }

  std::shared_ptr<Cola> m_cola;
  eventloop::Flujo m_ultimo_flujo;
};

} // namespace tavok_ui

#include <tavok_ui/eventloop/redraw.h>
