// The runtime's side of secondary windows: opening, closing, rendering with the application's
// view, and routing their events. Included by runtime.h.
#pragma once

#include <tavok_ui/eventloop/secondary.h>
#include <tavok_ui/eventloop/teclas.h>
#include <tavok_ui/fatal.h>

#include <algorithm>

namespace tavok_ui {
template <App A> class Runtime;
}

namespace tavok_ui::eventloop::secondary {

// Returns the first index whose secondary id matches, by linear scan; the id is what the callers
// below keep, since erasing a window shifts every later index.
template <App A> std::optional<std::size_t> indice_de(const Runtime<A>& rt, std::uint64_t id) {
  for (std::size_t i = 0; i < rt.secondaries.size(); ++i)
    if (rt.secondaries[i].id == id)
      return i;
  return std::nullopt;
}

// Same scan, keyed by the platform window id instead of the secondary id, for mapping an incoming
// window event to its index.
template <App A>
std::optional<std::size_t> indice_de_ventana(const Runtime<A>& rt, VentanaId ventana) {
  for (std::size_t i = 0; i < rt.secondaries.size(); ++i)
    if (rt.secondaries[i].window.id == ventana)
      return i;
  return std::nullopt;
}

// An id that is already open only gets focus, so no second window is made; without runtime state
// nothing opens, and a failed `abrir` adds nothing.
template <App A> void open_window(Runtime<A>& rt, BucleActivo& bucle, const evento::OpenWindow& o) {
  if (const auto i = indice_de(rt, o.id)) {
    bucle.enfocar(rt.secondaries[*i].window.id);
    return;
  }
  if (!rt.state)
    return;
  if (auto s = abrir(bucle, *rt.state, o.title, o.id, o.width, o.height))
    rt.secondaries.push_back(std::move(*s));
}

// An unknown id is ignored; erasing shifts the indices of later windows.
template <App A> void close_window(Runtime<A>& rt, std::uint64_t id) {
  if (const auto i = indice_de(rt, id))
    rt.secondaries.erase(rt.secondaries.begin() + static_cast<std::ptrdiff_t>(*i));
}

template <App A> void render_secondary(Runtime<A>& rt, BucleActivo& bucle, std::size_t i) {
  if (!rt.state || i >= rt.secondaries.size())
    return;
  const auto& model = rt.modelo();
  auto& s = rt.secondaries[i];
  tavok_compositor::ViewNode vista;
  // Without the secondary view the node stays default-constructed and that is what gets painted.
  if constexpr (ConVistaSecundaria<A>)
    vista = std::move(A::view_secondary(model, s.id)).into_node();
  pintar(s, *rt.state, bucle, std::move(vista));
}

// The window at index i may have gone while a message was applied: it is rendered only when
// the same window is still there.
template <App A>
void dispatch_and_render_secondary(Runtime<A>& rt, BucleActivo& bucle, std::size_t i,
                                   typename A::Msg msg) {
  // An out-of-range i yields id 0, which after dispatch matches only a window whose id is 0.
  const std::uint64_t id = i < rt.secondaries.size() ? rt.secondaries[i].id : 0;
  rt.dispatch_model(bucle, std::move(msg));
  if (const auto j = indice_de(rt, id))
    render_secondary(rt, bucle, *j);
}

template <App A>
void aplicar_reaccion(Runtime<A>& rt, BucleActivo& bucle, std::size_t i, Reaccion r) {
  // The id is read before dispatching because each message may close or reorder windows; rendering
  // then looks the window up again.
  const std::uint64_t id = rt.secondaries[i].id;
  for (auto& m : r.mensajes)
    if (auto msg = m.template clone<typename A::Msg>())
      rt.dispatch_model(bucle, std::move(*msg));
  // Renders once after all messages when asked to or when any message was present, including ones
  // whose clone to `A::Msg` failed.
  if (r.render || !r.mensajes.empty())
    if (const auto j = indice_de(rt, id))
      render_secondary(rt, bucle, *j);
}

template <App A>
void handle_secondary_event(Runtime<A>& rt, BucleActivo& bucle, std::size_t i, EventoVentana e) {
  std::visit(
      [&](auto& v) {
        using T = std::decay_t<decltype(v)>;
        // The reference is taken before branching; the close branch erases this entry, so `s` must
        // not be used after it.
        auto& s = rt.secondaries[i];
        if constexpr (std::is_same_v<T, ev::Redimensionada>) {
          redimensionar(s, v.ancho, v.alto);
          render_secondary(rt, bucle, i);
        } else if constexpr (std::is_same_v<T, ev::EscalaCambiada> ||
                             std::is_same_v<T, ev::RedibujoPedido>) {
          render_secondary(rt, bucle, i);
        } else if constexpr (std::is_same_v<T, ev::CierrePedido>) {
          // The model accessor is called only when state exists and its result is discarded.
          if (rt.state)
            (void)rt.modelo();
          rt.secondaries.erase(rt.secondaries.begin() + static_cast<std::ptrdiff_t>(i));
        } else if constexpr (std::is_same_v<T, ev::Tecla>) {
          if (!rt.state)
            return;
          const auto& t = v.tecla;
          tavok_entrada::KeyEvent k{tecla_de_ventana(t.logica), t.texto, s.modifiers,
                                    t.pulsada ? tavok_entrada::KeyState::Pressed
                                              : tavok_entrada::KeyState::Released,
                                    t.repeticion};
          // No message from the key hook means no dispatch and no render.
          if (auto msg = A::on_key(rt.modelo(), k))
            dispatch_and_render_secondary(rt, bucle, i, std::move(*msg));
        } else if constexpr (std::is_same_v<T, ev::ModificadoresCambiados>) {
          // The modifiers are kept per window and copied into each later key event of that window.
          s.modifiers = v.mods;
        } else if constexpr (std::is_same_v<T, ev::CursorMovido>) {
          aplicar_reaccion(rt, bucle, i, cursor_movido(s, v.x, v.y, bucle.ahora()));
        } else if constexpr (std::is_same_v<T, ev::Rueda>) {
          const std::uint64_t id = s.id;
          // Each wheel message is dispatched and rendered by itself, re-finding the window by id
          // every time in case the message removed it.
          for (auto& m : rueda(s, v)) {
            auto msg = m.template clone<typename A::Msg>();
            if (!msg)
              continue;
            rt.dispatch_model(bucle, std::move(*msg));
            if (const auto j = indice_de(rt, id))
              render_secondary(rt, bucle, *j);
          }
        } else if constexpr (std::is_same_v<T, ev::Boton>) {
          // Only the left button reaches the hit-test reaction; other buttons are ignored.
          if (v.boton == BotonRaton::Izquierdo)
            aplicar_reaccion(rt, bucle, i, boton_izquierdo(s, v.pulsado, bucle.ahora()));
        }
      },
      e);
}

} // namespace tavok_ui::eventloop::secondary
