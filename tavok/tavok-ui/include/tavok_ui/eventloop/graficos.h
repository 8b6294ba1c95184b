// The GPU objects of one window: context, window surface, vector renderer and the three
// compositors. Kept behind an opaque pointer so the runtime's templates need no GPU headers.
#pragma once

#include <tavok_hal/hal.h>

#include <platform/geom/color.h>

#include <cstdint>
#include <memory>
#include <utility>

namespace platform::vector {
class Scene;
}

namespace tavok_ui::eventloop {

struct Graficos;
struct BorrarGraficos {
  void operator()(Graficos* g) const noexcept;
};
using GraficosPtr = std::unique_ptr<Graficos, BorrarGraficos>;

// Brings the GPU up for the window, blocking, with the start-up marks "resumed:antes-de-Hal",
// "resumed:Hal-listo" and "resumed:renderer-listo". A failure is fatal ("hal", "surface",
// "renderer" with the error).
GraficosPtr levantar_graficos(const tavok_hal::Window& ventana);

// The window's new physical size.
void redimensionar_superficie(Graficos& g, std::uint32_t ancho, std::uint32_t alto);
std::pair<std::uint32_t, std::uint32_t> tamano_superficie(const Graficos& g);

enum class Presentado : std::uint8_t { Si, SinCuadro };

// Renders the scene over `base` into a new frame and presents it; `antes` runs right before
// the present.
template <typename F>
Presentado presentar_escena(Graficos& g, const platform::vector::Scene& escena,
                            platform::geom::Color base, F&& antes);
Presentado presentar_escena_con(Graficos& g, const platform::vector::Scene& escena,
                                platform::geom::Color base, void (*antes)(void*), void* dato);

template <typename F>
Presentado presentar_escena(Graficos& g, const platform::vector::Scene& escena,
                            platform::geom::Color base, F&& antes) {
  return presentar_escena_con(
      g, escena, base, [](void* d) { (*static_cast<std::remove_reference_t<F>*>(d))(); },
      static_cast<void*>(&antes));
}

} // namespace tavok_ui::eventloop
