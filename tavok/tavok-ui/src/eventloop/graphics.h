// The GPU objects of one window: context, window surface, vector renderer and the three
// compositors. Kept behind an opaque pointer so the runtime's templates need no GPU headers.
#pragma once

#include <tavok_hal/hal.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace tavok_ui::eventloop {

struct Graphics;
struct DeleteGraphics {
  void operator()(Graphics* g) const noexcept;
};
using GraphicsPtr = std::unique_ptr<Graphics, DeleteGraphics>;

// Brings the GPU up for the window, blocking, with the start-up marks "resumed:antes-de-Hal",
// "resumed:Hal-listo" and "resumed:renderer-listo". A failure is fatal ("hal", "surface",
// "renderer" with the error).
GraphicsPtr start_graphics(const tavok_hal::Window& window);
// The bring-up work left for a moment the loop has nothing else to do, once a frame has
// been presented: until then it would hold up the frames that show what the application
// started in init. Nothing on later calls.
void warm_when_idle(Graphics& g);

// The window's new physical size.
void resize_surface(Graphics& g, std::uint32_t width, std::uint32_t height);
std::pair<std::uint32_t, std::uint32_t> surface_size(const Graphics& g);

// After a device loss: a new context, surface, vector renderer and compositors for the same
// window, replacing the old ones only once all of them exist. The lost device's textures (the
// kept raster, the over-layer scratch) are released, never composited again. On failure a
// notice says so and the old objects stay, but for the presentation surface, released first
// so a new one can be made: frames cannot be presented until a rebuild succeeds. False then;
// the caller retries on the next frame.
bool rebuild_graphics(Graphics& g);
// The notice that ends a successful rebuild, once the secondary windows have been tried.
void notify_stack_rebuilt(std::size_t secondary_count);

} // namespace tavok_ui::eventloop
