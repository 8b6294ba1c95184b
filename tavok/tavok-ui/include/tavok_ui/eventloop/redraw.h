// The frame of the main window. A redraw request runs `handle_redraw`; every applied message
// discards the last frame's render cache through `invalidar_render`.
#pragma once

#include <tavok_ui/eventloop/graficos.h>
#include <tavok_ui/presencia.h>
#include <tavok_ui/runtime_state.h>

#include <platform/vector/scene.h>

namespace tavok_ui::eventloop::redraw {

template <App A> void invalidar_render(RuntimeState<A>&) {}

template <App A> void handle_redraw(RuntimeState<A>& state, BucleActivo& bucle) {
  if (!state.graficos)
    return;
  platform::vector::Scene escena;
  const auto presentado = presentar_escena(*state.graficos, escena, platform::geom::Color{}, [&] {
    timing_primer_present();
    if (notificar_present_activo())
      bucle.antes_de_presentar(state.window.id);
  });
  (void)presentado;
}

} // namespace tavok_ui::eventloop::redraw
