// The GPU side of one full or re-presented frame: acquisition, rendering the main scene (or
// copying its kept raster), the GPU passes of the frame's encoder and presenting.
#pragma once

#include "graphics_impl.h"

#include "runtime_state.h"

#include <tavok_compositor/render/pintado.h>

#include <chrono>
#include <expected>
#include <functional>

namespace tavok_ui::eventloop::gpu_cuadro {

using tavok_compositor::render::pintado::NodeIndex;
using Reloj = std::chrono::steady_clock;

// Holds the frame on success.
std::optional<tavok_hal::SurfaceError> adquirir(Graficos& g);
void soltar(Graficos& g);
std::pair<std::uint32_t, std::uint32_t> tamano(const Graficos& g);

// The scene into the frame: a copy of the kept raster when it holds the same fingerprint at
// the frame's size, else a rasterisation that is kept.
std::expected<void, std::string> render_principal(Graficos& g, const platform::vector::Scene& e,
                                                  std::optional<std::uint64_t> huella);
// The last full frame's scene, which the kept raster holds unless its render failed.
std::expected<void, std::string> render_retenido(Graficos& g, const platform::vector::Scene& e);
// The separate overlay into the frame's second view, transparent around it.
std::expected<void, std::string> render_overlay(Graficos& g, const platform::vector::Scene& e);
// The state's scene no longer matches the kept raster.
void olvidar_raster(Graficos& g);
void presentar(Graficos& g, const std::function<void()>& antes);

struct EntradaGpu {
  const tavok_compositor::Mounted& main;
  const tavok_compositor::ComputedLayout& layout;
  const OverlayCache* overlay = nullptr;
  bool separado = false;
  NodeIndex hover, drop;
  tavok_text::Typesetter& ts;
  bool medir = false;
};

struct ResultadoGpu {
  bool trabajo = false;
  bool over_cache = false;
  double over_paint_us = 0, over_tex_us = 0, over_raster_us = 0;
  Reloj::time_point fin_composite;
};

// Blur, colour filters, GPU painters, over-layers and the separate overlay in one encoder,
// submitted only when one of them recorded work.
ResultadoGpu pasos(Graficos& g, const EntradaGpu& e);

} // namespace tavok_ui::eventloop::gpu_cuadro
