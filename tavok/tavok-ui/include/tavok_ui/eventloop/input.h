// The main window's events: one finger emulating the left mouse button, and the handler that
// every other main-window event reaches (resize, close, dropped files, modifiers, keyboard,
// pointer position, redraw). Pointer gestures and the wheel extend this handler.
#pragma once

#include <tavok_ui/eventloop/plataforma.h>
#include <tavok_ui/eventloop/redraw.h>
#include <tavok_ui/eventloop/teclas.h>

namespace tavok_ui {
template <App A> class Runtime;
}

namespace tavok_ui::eventloop::input {

template <App A>
void handle_primary_window_event(Runtime<A>& rt, BucleActivo& bucle, EventoVentana e);

// While no finger is tracked, a touch that starts becomes the tracked one: a cursor move and a
// left press. The tracked finger moves the cursor and, when it ends or is cancelled, releases
// the button where it was. Every other finger is ignored.
template <App A> void toque(Runtime<A>& rt, BucleActivo& bucle, const ev::Toque& t) {
  auto pulsar = [&](bool pulsado) {
    handle_primary_window_event(rt, bucle, ev::CursorMovido{t.x, t.y});
    handle_primary_window_event(rt, bucle, ev::Boton{BotonRaton::Izquierdo, pulsado});
  };
  if (!rt.touch_finger) {
    if (t.fase == FaseToque::Inicio) {
      rt.touch_finger = t.dedo;
      pulsar(true);
    }
    return;
  }
  if (t.dedo != *rt.touch_finger)
    return;
  switch (t.fase) {
  case FaseToque::Inicio:
    pulsar(true);
    return;
  case FaseToque::Movimiento:
    handle_primary_window_event(rt, bucle, ev::CursorMovido{t.x, t.y});
    return;
  case FaseToque::Fin:
  case FaseToque::Cancelado:
    rt.touch_finger.reset();
    pulsar(false);
    return;
  }
}

// Arrows, Backspace and Delete repeat whatever the modifiers.
inline bool repite_por_nombre(const TeclaLogica& l) {
  if (l.tipo != TeclaLogica::Tipo::Nombrada)
    return false;
  for (const char* n : {"ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Backspace", "Delete"})
    if (l.valor == n)
      return true;
  return false;
}

// The runtime's key repeat bookkeeping, then the key event to the application.
template <App A> void teclado(Runtime<A>& rt, BucleActivo& bucle, const TeclaPlataforma& t) {
  auto& s = *rt.state;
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
  if (auto msg = A::on_key(rt.modelo(), evento))
    rt.aplicar(bucle, std::move(*msg));
}

template <App A>
void handle_primary_window_event(Runtime<A>& rt, BucleActivo& bucle, EventoVentana e) {
  if (!rt.state)
    return;
  auto& s = *rt.state;
  std::visit(
      [&](auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, ev::Redimensionada>) {
          if (s.graficos)
            redimensionar_superficie(*s.graficos, v.ancho, v.alto);
          bucle.pedir_redibujo(s.window.id);
        } else if constexpr (std::is_same_v<T, ev::EscalaCambiada>) {
          bucle.pedir_redibujo(s.window.id);
        } else if constexpr (std::is_same_v<T, ev::CierrePedido>) {
          bucle.salir();
        } else if constexpr (std::is_same_v<T, ev::ArchivoSoltado>) {
          if (auto msg = A::on_file_drop(rt.modelo(), std::move(v.ruta)))
            rt.aplicar(bucle, std::move(*msg));
        } else if constexpr (std::is_same_v<T, ev::ModificadoresCambiados>) {
          s.modifiers = v.mods;
        } else if constexpr (std::is_same_v<T, ev::Tecla>) {
          teclado(rt, bucle, v.tecla);
        } else if constexpr (std::is_same_v<T, ev::CursorMovido>) {
          s.cursor_x = v.x;
          s.cursor_y = v.y;
        } else if constexpr (std::is_same_v<T, ev::Boton>) {
          if (v.boton == BotonRaton::Izquierdo)
            s.boton_izquierdo = v.pulsado;
        } else if constexpr (std::is_same_v<T, ev::RedibujoPedido>) {
          redraw::handle_redraw(s, bucle);
          if (s.device_lost)
            rt.rebuild_gpu_after_device_loss(bucle);
        }
        // The wheel and focus changes belong to the pointer paths.
      },
      e);
}

} // namespace tavok_ui::eventloop::input
