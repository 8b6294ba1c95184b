/*
 * Brings up a graphics stack held behind an owning pointer with its own deleter, and presents
 * scenes through it. levantar_graficos creates the HAL, the window surface, the vector renderer
 * and three compositors in that order, and ends the process through fatal if any of the first
 * three fails. presentar_escena_con acquires a frame, renders a scene over a base colour, runs the
 * caller's callback and presents.
 */
#include "tavok_ui/eventloop/graficos.h"

#include <tavok_ui/fatal.h>
#include <tavok_ui/presencia.h>

#include <tavok_hal/compositors.h>
#include <tavok_hal/surface.h>
#include <tavok_raster/renderer.h>

#include <optional>

namespace tavok_ui::eventloop {

// The members are optionals so each can be emplaced once the HAL it depends on exists.
struct Graficos {
  tavok_hal::Hal hal;
  std::optional<tavok_hal::WindowSurface> surface;
  std::optional<tavok_raster::Renderer> renderer;
  std::optional<tavok_hal::OverlayCompositor> overlay_compositor;
  std::optional<tavok_hal::BlurCompositor> blur_compositor;
  std::optional<tavok_hal::ColorFilterCompositor> color_filter_compositor;
};

// Defined here, where Graficos is complete, as delete requires.
void BorrarGraficos::operator()(Graficos* g) const noexcept {
  delete g;
}

GraficosPtr levantar_graficos(const tavok_hal::Window& ventana) {
  GraficosPtr g(new Graficos);
  // The timing milestones mark how long HAL and renderer start-up take.
  timing_hito("resumed:antes-de-Hal");
  auto hal = tavok_hal::Hal::new_con_display(ventana);
  if (!hal)
    fatal("hal: " + hal.error().display());
  g->hal = std::move(*hal);
  timing_hito("resumed:Hal-listo");
  auto surface = tavok_hal::WindowSurface::create(g->hal, ventana);
  if (!surface)
    fatal("surface: " + surface.error().display());
  g->surface.emplace(std::move(*surface));
  auto renderer = tavok_raster::Renderer::create(g->hal);
  if (!renderer)
    fatal("renderer: " + renderer.error().display());
  g->renderer.emplace(std::move(*renderer));
  timing_hito("resumed:renderer-listo");
  g->overlay_compositor.emplace(tavok_hal::OverlayCompositor::create(g->hal.device));
  g->blur_compositor.emplace(tavok_hal::BlurCompositor::create(g->hal.device));
  g->color_filter_compositor.emplace(tavok_hal::ColorFilterCompositor::create(g->hal.device));
  return g;
}

void redimensionar_superficie(Graficos& g, std::uint32_t ancho, std::uint32_t alto) {
  // This needs a surface, which levantar_graficos always sets.
  g.surface->resize(ancho, alto);
}

std::pair<std::uint32_t, std::uint32_t> tamano_superficie(const Graficos& g) {
  const auto& c = g.surface->configuration();
  return {c.width, c.height};
}

Presentado presentar_escena_con(Graficos& g, const platform::vector::Scene& escena,
                                platform::geom::Color base, void (*antes)(void*), void* dato) {
  auto frame = g.surface->acquire();
  // Without a frame nothing is rendered and the callback does not run.
  if (!frame)
    return Presentado::SinCuadro;
  if (auto r = g.renderer->render(g.hal, escena, *frame, base); !r)
    aviso_error("tavok-ui · render falló: " + r.error().display());
  antes(dato);
  g.surface->present(std::move(*frame), g.hal);
  return Presentado::Si;
}

} // namespace tavok_ui::eventloop
