// What tests reach of the main window's GPU objects: scripted acquisition and rebuild
// failures, the frame and the over-layer scratch read back, and counts of rasterisations.
// The program never calls these.
#pragma once

#include "eventloop/graphics.h"

#include <tavok_hal/surface.h>
#include <tavok_raster/renderer.h>

#include <platform/gpu/readback.h>

#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace tavok_ui::eventloop::test_hooks {

// The next acquisitions (and rebuilds) answer these, in order, before the real surface.
void script_acquire(Graphics& g, std::vector<tavok_hal::SurfaceError> failures);
void script_rebuild(Graphics& g, std::vector<tavok_hal::HalError> failures);
// The next secondary surfaces remade after a rebuild, in order: an error fails that one,
// none lets it be made.
void script_secondary_surface(Graphics& g, std::vector<std::optional<tavok_hal::HalError>> results);
// The next rasterisations of the main scene fail with these, in order.
void script_render(Graphics& g, std::vector<tavok_raster::RasterError> failures);

// The frame's target texture as last drawn.
std::expected<platform::gpu::Image, std::string> read_frame(Graphics& g);
// The over-layer scratch texture, when there is one.
std::optional<platform::gpu::Image> read_over(Graphics& g);

// Whole rasterisations of the main scene, and renders of the over scene, since bring-up.
std::uint64_t rasterizations(const Graphics& g);
std::uint64_t over_renders(const Graphics& g);
// Pixels of the main scene rasterised and uploaded since bring-up.
std::uint64_t raster_pixels(const Graphics& g);
// The next frame rasterises the whole main scene, as after a resize.
void forget_raster(Graphics& g);
const tavok_hal::Hal& hal(const Graphics& g);

} // namespace tavok_ui::eventloop::test_hooks
