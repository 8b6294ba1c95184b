// The GPU objects of the main window, as the frame pipeline's sources see them.
#pragma once

#include "eventloop/graphics.h"

#include <tavok_hal/compositors.h>
#include <tavok_hal/surface.h>
#include <tavok_raster/gpu.h>
#include <tavok_raster/renderer.h>

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavok_ui::eventloop {

// The over-layer scratch texture and what its content is known to hold.
struct OverTexture {
  platform::gpu::Texture texture;
  platform::gpu::TextureView view;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

struct OverState {
  std::optional<OverTexture> over_texture;
  std::optional<std::uint64_t> over_fingerprint;
  std::array<std::uint64_t, 6> over_section_hashes{};
  std::vector<float> over_path_coords;
};

// The last rasterised main scene, kept in a texture of its own so that an unchanged scene is
// copied into the next frame instead of being rasterised again.
struct SavedRaster {
  platform::gpu::Texture texture;
  platform::gpu::TextureView view;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // The fingerprint of the scene it holds; absent when the content matches no fingerprint.
  std::optional<std::uint64_t> scene_hash;
  // It holds the state's current scene (the last full frame's), fingerprinted or not.
  bool current = false;
};

struct Graphics {
  tavok_hal::Window window;
  tavok_hal::Hal hal;
  std::optional<tavok_hal::WindowSurface> surface;
  std::optional<tavok_raster::Renderer> renderer;
  std::optional<tavok_hal::OverlayCompositor> overlay_compositor;
  std::optional<tavok_hal::BlurCompositor> blur_compositor;
  std::optional<tavok_hal::ColorFilterCompositor> color_filter_compositor;
  // The 2D batch's pipelines for the device: the painters that ask for them share these, and
  // they go with the window's graphics.
  std::shared_ptr<const tavok_raster::gpu::GpuPipelines> batch_pipelines;

  // The triangle batch's code is still to be built (when idle after the first frame).
  bool batch_warm_pending = false;
  // A frame of this window has been presented.
  bool presented = false;

  // The frame held from acquisition to present.
  std::optional<tavok_hal::Frame> frame;
  // The surface's frame texture still holds exactly the kept raster: nothing was drawn over
  // it since it was copied there, and it was neither resized nor rebuilt.
  bool target_is_raster = false;
  OverState over;
  std::optional<SavedRaster> raster;
  // The kept raster's texture for the window's first size, made on the device's compile
  // thread during the bring-up (a software driver zeroes its 3 MB there, not in the first
  // frame); taken by the first frame.
  platform::gpu::PendingTexture raster_ahead;

  // Scripted failures for tests: the next acquisitions and rebuilds answer these first.
  std::deque<tavok_hal::SurfaceError> scripted_acquire;
  std::deque<tavok_hal::HalError> scripted_rebuild;
  std::deque<std::optional<tavok_hal::HalError>> secondary_surface_scripted;
  // The next rasterisations of the main scene fail with these, as the renderer's would.
  std::deque<tavok_raster::RasterError> scripted_render;
  // Whole-frame rasterisations of the main scene and renders of the over scene.
  std::uint64_t rasterizations = 0;
  std::uint64_t over_renders = 0;
  // Pixels of the main scene rasterised and uploaded (only where it changed).
  std::uint64_t raster_pixels = 0;
};

inline constexpr const char* kRasterLabel = "tavok-ui-raster";

// A 2D texture in the rasteriser's byte order (BGRA) usable as sampled, storage and render
// target.
platform::gpu::TextureDescriptor raster_texture(const std::string& label, std::uint32_t width,
                                                std::uint32_t height);
// raster_texture, cleared to transparent.
OverTexture clean_texture(const tavok_hal::Hal& hal, const std::string& label, std::uint32_t width,
                          std::uint32_t height);

} // namespace tavok_ui::eventloop
