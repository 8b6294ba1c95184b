// The frame of the main window. A redraw request runs `handle_redraw`; every applied message
// discards the last frame's render cache through `invalidar_render`.
//
// Two roads: the fast path presents the kept scene again when nothing can have changed since
// the last full frame; the full path asks the application for its views, mounts them onto
// last frame's storage, lays them out, paints through the repaint cache, renders, runs the
// GPU passes and the over-layers, presents and keeps the frame as the render cache. The
// steps that call the application (views) are `handle_redraw`; the rest is `construir_cuadro`.
#pragma once

#include "eventloop/helpers.h"
#include "eventloop/perf.h"
#include "eventloop/watchdog.h"
#include <tavok_ui/fatal.h>
#include "runtime_state.h"

#include "alloc.h"

#include <tavok_compositor/anim/size_anim.h>
#include <tavok_compositor/render/memo.h>
#include <tavok_compositor/view.h>

namespace tavok_ui::eventloop {
class WindowRuntime;
}

namespace tavok_ui::eventloop::redraw {

// The cached main tree goes back to the state, where the next frame's mount re-uses it; the
// cached overlay is released.
inline void invalidar_render(EstadoVentana& state) {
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

// A redraw request of the main window: the fast path when it may run, else a full frame with
// the application's views, then the accessibility tree.
void handle_redraw(WindowRuntime& rt, BucleActivo& bucle);

} // namespace tavok_ui::eventloop::redraw
