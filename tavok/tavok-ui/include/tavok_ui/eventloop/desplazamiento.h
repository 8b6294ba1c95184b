// The main window's continuous pointer input: wheel and touchpad scrolling along the scroll
// chain under the pointer, Ctrl+wheel as a zoom step of a pinch node, touchpad pinch and
// rotation. Wheel input that arrives while no tree exists is summed and applied once, after
// the next frame has mounted one, so a fast wheel never forces a rebuild per notch.
#pragma once

#include <tavok_ui/eventloop/puntero.h>

namespace tavok_ui::eventloop::input {

// One step of (dx, dy) lines: a zoom when Ctrl is held over a pinch node, else a scroll.
template <App A> void process_wheel(Runtime<A>& rt, BucleActivo& bucle, float dx, float dy) {
  if (!rt.state || !rt.state->render_cache)
    return;
  auto& s = *rt.state;
  const float px = static_cast<float>(s.cursor_x), py = static_cast<float>(s.cursor_y);
  const auto arbol = impactos::de_clic(*s.render_cache);
  // 1. Zoom: the step ends here, message or not.
  if (s.modifiers.ctrl) {
    if (auto h = impactos::buscar(arbol, hit::hit_test_scale, px, py)) {
      const AnyMsg m = (*h->raro().on_scale)(1, gestos::factor_de_zoom(dy), h->lx(px), h->ly(py));
      despachar(rt, bucle, m);
      return;
    }
  }
  // 2. Scroll along the chain, innermost first; every message is applied, then one redraw.
  const auto cadena = hit::hit_test_scroll_chain(arbol.mounted->nodes, *arbol.layout, px, py);
  const auto mensajes = hit::consume_scroll_chain(arbol.mounted->nodes, cadena, dx, dy);
  for (const auto& m : mensajes)
    despachar(rt, bucle, m);
  if (!mensajes.empty())
    invalidar(rt, bucle);
}

// A platform wheel step in lines under the wheel policy; kept for the next frame while no
// tree exists.
template <App A> void rueda(Runtime<A>& rt, BucleActivo& bucle, const ev::Rueda& r) {
  auto& s = *rt.state;
  const auto [dx, dy] = gestos::lineas_de_rueda(r);
  if (!s.render_cache) {
    s.puntero.rueda.pendiente = true;
    s.puntero.rueda.dx += dx;
    s.puntero.rueda.dy += dy;
    bucle.pedir_redibujo(s.window.id);
    return;
  }
  process_wheel(rt, bucle, dx, dy);
}

// After a frame: the wheel that waited for a tree, as one step.
template <App A> void rueda_pendiente(Runtime<A>& rt, BucleActivo& bucle) {
  if (!rt.state || !rt.state->render_cache || !rt.state->puntero.rueda.pendiente)
    return;
  const auto r = std::exchange(rt.state->puntero.rueda, RuedaPendiente{});
  process_wheel(rt, bucle, r.dx, r.dy);
}

// A pinch or rotation step to the node under the pointer that asks for it.
template <App A>
void gesto_continuo(Runtime<A>& rt, BucleActivo& bucle, impactos::Prueba prueba,
                    tavok_compositor::GestureHandler tavok_compositor::ViewRare::*manejador,
                    gestos::PasoGesto paso) {
  auto& s = *rt.state;
  if (!s.render_cache)
    return;
  const float px = static_cast<float>(s.cursor_x), py = static_cast<float>(s.cursor_y);
  auto h = impactos::buscar(impactos::de_clic(*s.render_cache), prueba, px, py);
  if (!h)
    return;
  const auto f = h->raro().*manejador;
  despachar(rt, bucle, (*f)(paso.fase, paso.valor, h->lx(px), h->ly(py)));
}

template <App A> void pinza(Runtime<A>& rt, BucleActivo& bucle, const ev::Pinza& g) {
  gesto_continuo(rt, bucle, hit::hit_test_scale, &tavok_compositor::ViewRare::on_scale,
                 gestos::paso_pinza(g.fase, g.delta));
}

template <App A> void rotacion(Runtime<A>& rt, BucleActivo& bucle, const ev::Rotacion& g) {
  gesto_continuo(rt, bucle, hit::hit_test_rotate, &tavok_compositor::ViewRare::on_rotate,
                 gestos::paso_rotacion(g.fase, g.grados));
}

} // namespace tavok_ui::eventloop::input
