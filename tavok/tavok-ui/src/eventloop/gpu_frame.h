// The GPU side of one full or re-presented frame: acquisition, rendering the main scene (or
// copying its kept raster), the GPU passes of the frame's encoder and presenting.
#pragma once

#include "graphics_impl.h"

#include "runtime_state.h"

#include <tavok_compositor/render/pintado.h>

#include <chrono>
#include <expected>
#include <functional>

namespace tavok_ui::eventloop::gpu_frame {

using tavok_compositor::render::pintado::NodeIndex;
using Clock = std::chrono::steady_clock;

// Holds the frame on success.
std::optional<tavok_hal::SurfaceError> acquire_frame(Graphics& g);
void release(Graphics& g);
std::pair<std::uint32_t, std::uint32_t> frame_size(const Graphics& g);

// The scene into the frame: a copy of the kept raster when it holds the same fingerprint at
// the frame's size, else a rasterisation that is kept.
std::expected<void, std::string> render_main(Graphics& g, const platform::vector::Scene& e,
                                             std::optional<std::uint64_t> scene_hash);
// The last full frame's scene, which the kept raster holds unless its render failed.
std::expected<void, std::string> render_retained(Graphics& g, const platform::vector::Scene& e);
// The separate overlay into the frame's second view, transparent around it.
std::expected<void, std::string> render_overlay(Graphics& g, const platform::vector::Scene& e);
// The state's scene no longer matches the kept raster.
void forget_raster(Graphics& g);
void present(Graphics& g, const std::function<void()>& before);

struct GpuInput {
  const tavok_compositor::Mounted& main;
  const tavok_compositor::ComputedLayout& layout;
  const OverlayCache* overlay = nullptr;
  bool detached = false;
  NodeIndex hover, drop;
  tavok_text::Typesetter& ts;
  bool measure = false;
};

struct GpuResult {
  bool did_work = false;
  bool over_cache = false;
  double over_paint_us = 0, over_tex_us = 0, over_raster_us = 0;
  Clock::time_point composite_end;
};

// Blur, colour filters, GPU painters, over-layers and the separate overlay in one encoder,
// submitted only when one of them recorded work.
GpuResult run_passes(Graphics& g, const GpuInput& e);

} // namespace tavok_ui::eventloop::gpu_frame
