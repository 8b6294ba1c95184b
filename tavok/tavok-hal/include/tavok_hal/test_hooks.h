// What tests see of a surface beyond what the program uses: its intermediate textures (to
// read a frame back), its platform surface (to drive the GPU layer's test hooks, see
// platform/gpu/testing.h) and a window surface's pending loss. For tests of this library and
// of the libraries above it; the program never calls these.
#pragma once

#include <tavok_hal/raw_surface.h>
#include <tavok_hal/surface.h>

#include <optional>

namespace tavok_hal::test_hooks {

// The frame's target texture and the over-layers' texture.
const gpu::Texture& target_texture(const WindowSurface& surface);
const gpu::Texture& overlay_texture(const WindowSurface& surface);
const gpu::Texture& target_texture(const RawSurface& surface);

// Absent for a window surface between soltar_vk_surface and its rebuild.
const std::optional<gpu::Surface>& platform_surface(const WindowSurface& surface);
const gpu::Surface& platform_surface(const RawSurface& surface);

// A loss seen while presenting that the next acquisition reports.
bool lost_pending(const WindowSurface& surface);

} // namespace tavok_hal::test_hooks
