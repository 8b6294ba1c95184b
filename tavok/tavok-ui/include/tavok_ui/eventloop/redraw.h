// The frame of the main window. A redraw request runs `handle_redraw`; every applied message
// discards the last frame's render cache through `invalidar_render`.
//
// This is the frame's skeleton, in its final order: views through the watchdog, the main tree
// mounted onto last frame's layout nodes and laid out with text measurement, the overlay
// mounted apart, the scene presented, the frame kept as the render cache and its geometry
// published. The painting stage (repaint cache, animations, hit-tested hover, GPU passes and
// over-layers) fills the scene between laying out and presenting; until it does, a frame
// shows the background only.
#pragma once

#include <tavok_ui/eventloop/graficos.h>
#include <tavok_ui/eventloop/vigia.h>
#include <tavok_ui/fatal.h>
#include <tavok_ui/geometria.h>
#include <tavok_ui/presencia.h>
#include <tavok_ui/runtime_state.h>

#include <tavok_compositor/render/montaje.h>
#include <tavok_compositor/render/retenido.h>

#include <platform/vector/scene.h>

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

namespace detail {

inline tavok_compositor::ComputedLayout
medir(tavok_compositor::LayoutTree& tree, const tavok_compositor::Mounted& mounted,
      tavok_text::Typesetter& ts, std::pair<std::uint32_t, std::uint32_t> tam,
      std::optional<tavok_compositor::ComputedLayout> previo, const char* que) {
  namespace montaje = tavok_compositor::render::montaje;
  auto layout = tree.compute_with_measure_reciclando(
      mounted.root, static_cast<float>(tam.first), static_cast<float>(tam.second),
      montaje::LeafMeasure{ts, mounted, montaje::ConsultIntrinsic::Yes}, std::move(previo));
  if (!layout)
    fatal(std::string(que) + ": " + layout.error().display());
  return std::move(*layout);
}

} // namespace detail

template <App A> void handle_redraw(RuntimeState<A>& state, BucleActivo& bucle) {
  namespace retenido = tavok_compositor::render::retenido;
  if (!state.model)
    fatal("model");
  const auto tam =
      state.graficos ? tamano_superficie(*state.graficos) : bucle.tamano_fisico(state.window.id);
  // 1. The application's views.
  auto view = vigia::aplicar_view<A>(*state.model);
  auto overlay_view = vigia::aplicar_view_overlay<A>(*state.model);

  // 2. Mount the main tree on last frame's nodes (its storage too), and lay it out.
  if (state.render_cache)
    invalidar_render(state);
  auto montado = retenido::mount_incremental_reciclando(
      state.layout, std::move(view), std::move(state.retained), std::move(state.mounted));
  state.retained = std::move(montado.retained);
  state.mounted.reset();
  RenderCache cache{.mounted = std::move(montado.mounted)};
  cache.computed_layout =
      detail::medir(state.layout, cache.mounted, *state.typesetter, tam,
                    std::exchange(state.computed_layout, std::nullopt), "layout");
  // 3. The overlay is mounted afresh each frame.
  if (overlay_view) {
    state.overlay_layout.clear();
    OverlayCache overlay{.mounted = tavok_compositor::render::montaje::mount(
                             state.overlay_layout, std::move(*overlay_view))};
    overlay.computed_layout = detail::medir(state.overlay_layout, overlay.mounted,
                                            *state.typesetter, tam, std::nullopt, "layout overlay");
    cache.overlay = std::move(overlay);
  }

  // 4. Present.
  if (state.graficos) {
    platform::vector::Scene escena;
    (void)presentar_escena(*state.graficos, escena, platform::geom::Color{}, [&] {
      timing_primer_present();
      if (notificar_present_activo())
        bucle.antes_de_presentar(state.window.id);
    });
    if (modo_vsync_activo() && !state.model)
      fatal("model");
  }

  // 5. Keep the frame and publish where keyed nodes were drawn.
  geometria::publicar_de(cache.mounted, cache.computed_layout);
  state.render_cache = std::move(cache);
}

} // namespace tavok_ui::eventloop::redraw
