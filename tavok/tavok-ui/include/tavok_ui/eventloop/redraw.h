// The frame of the main window. A redraw request runs `handle_redraw`; every applied message
// discards the last frame's render cache through `invalidar_render`.
//
// Two roads: the fast path presents the kept scene again when nothing can have changed since
// the last full frame; the full path asks the application for its views, mounts them onto
// last frame's storage, lays them out, paints through the repaint cache, renders, runs the
// GPU passes and the over-layers, presents and keeps the frame as the render cache. The
// application-typed steps (views, model) live here; the rest is `construir_cuadro`.
#pragma once

#include <tavok_ui/eventloop/helpers.h>
#include <tavok_ui/eventloop/perf.h>
#include <tavok_ui/eventloop/vigia.h>
#include <tavok_ui/fatal.h>
#include <tavok_ui/presencia.h>
#include <tavok_ui/runtime_state.h>

#include <tavok_ui/a11y/empuje.h>
#include <tavok_ui/alloc.h>

#include <tavok_compositor/anim/size_anim.h>
#include <tavok_compositor/render/memo.h>
#include <tavok_compositor/view.h>

namespace tavok_ui::eventloop::redraw {

// The cached main tree goes back to the state, where the next frame's mount re-uses it; the
// cached overlay is released.
template <App A> void invalidar_render(RuntimeState<A>& state) {
  if (!state.render_cache)
    return;
  RenderCache cache = std::move(*state.render_cache);
  state.render_cache.reset();
  state.mounted = std::move(cache.mounted);
  state.computed_layout = std::move(cache.computed_layout);
}

// The phase marks of one full frame, taken only while statistics are on.
struct Marcas {
  using Reloj = std::chrono::steady_clock;
  bool activo = false;
  Reloj::time_point inicio, fin_view, fin_mount, fin_layout, fin_paint;
  double entre_us = 0, acquire_us = 0;
  alloc::Lectura a_inicio, a_view, a_mount, a_layout, a_paint;
  perf::FrameSample muestra;

  void marcar(Reloj::time_point& t, alloc::Lectura* a = nullptr) {
    if (!activo)
      return;
    t = Reloj::now();
    if (a)
      *a = alloc::leer();
  }
};

// Whether the kept scene may be presented again (besides the surface size, checked inside).
bool via_rapida_posible(const EstadoVentana& s, bool long_press_pendiente);
// Presents the kept scene; false when the full path must run instead.
bool via_rapida(EstadoVentana& s, BucleActivo& bucle);
// Acquires a frame under the failure policy; false when this frame is not to be built.
bool adquirir(EstadoVentana& s, BucleActivo& bucle);
// The size of the frame being built, or between frames the size the next one will have.
std::pair<std::uint32_t, std::uint32_t> tamano_cuadro(const EstadoVentana& s, BucleActivo& bucle);
// Everything after the views: mount, layout, memos, animations, hit tests, paint, render,
// GPU passes, over-layers, present, and the frame kept as the render cache.
void construir_cuadro(EstadoVentana& s, BucleActivo& bucle, tavok_compositor::ViewNode vista,
                      std::optional<tavok_compositor::ViewNode> overlay,
                      std::vector<tavok_compositor::render::memo::MemoBuilder> memos,
                      bool tamanos_animan, Instante reloj, Marcas& marcas);

template <App A> void handle_redraw(RuntimeState<A>& state, BucleActivo& bucle) {
  if (via_rapida_posible(state, state.long_press.has_value()) && via_rapida(state, bucle))
    return;
  if (!state.model)
    fatal("model");
  Marcas marcas;
  marcas.activo = perf::interval().has_value();
  Marcas::Reloj::time_point inicio_acquire;
  if (marcas.activo) {
    marcas.entre_us = perf::hueco();
    inicio_acquire = Marcas::Reloj::now();
  }
  if (!adquirir(state, bucle))
    return;
  if (marcas.activo) {
    marcas.marcar(marcas.inicio, &marcas.a_inicio);
    marcas.acquire_us = perf::us(inicio_acquire, marcas.inicio);
    perf::set_tam_view(sizeof(tavok_compositor::ViewNode));
  }
  const auto [w, h] = tamano_cuadro(state, bucle);

  // The view phase: views, size animations, memo builders, the one-time census.
  auto vista = helpers::resolve_layout_builders<A>(*state.model, static_cast<float>(w),
                                                   static_cast<float>(h), *state.typesetter);
  const Instante reloj = bucle.ahora();
  const bool tamanos_animan =
      tavok_compositor::anim::reconcile_size_anim(vista, state.size_anims, reloj);
  std::optional<tavok_compositor::ViewNode> overlay;
  if (auto o = vigia::aplicar_view_overlay<A>(*state.model))
    overlay = std::move(*o).into_node();
  std::vector<tavok_compositor::render::memo::MemoBuilder> memos;
  tavok_compositor::render::memo::take_memo_builders(vista, memos);
  if (marcas.activo && !perf::CENSO_HECHO.exchange(true)) {
    std::uint64_t nodos = 0, raros = 0;
    tavok_compositor::censo_rec(vista, nodos, raros);
    perf::set_censo(nodos, raros);
  }
  marcas.marcar(marcas.fin_view, &marcas.a_view);

  construir_cuadro(state, bucle, std::move(vista), std::move(overlay), std::move(memos),
                   tamanos_animan, reloj, marcas);
  if (modo_vsync_activo() && !state.model)
    fatal("model");
  a11y::push_a11y_tree(state);
  // Seam: wheel input that waited for a tree is applied here, once it exists.
}

} // namespace tavok_ui::eventloop::redraw
