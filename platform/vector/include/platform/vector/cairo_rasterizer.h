#pragma once
// Replays a scene into a premultiplied ARGB image with Cairo.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>

#include "platform/geom/pixel_box.h"
#include "platform/vector/scene.h"

namespace platform::vector {

struct RenderParams {
  std::uint32_t width = 0;      // pixels
  std::uint32_t height = 0;     // pixels
  Color base_color{0, 0, 0, 0}; // fills the image where the scene draws nothing
};

// Pixels in Cairo's ARGB32 layout: one 32-bit word per pixel, alpha in the high byte,
// premultiplied; on little-endian machines the bytes are B, G, R, A.
struct RasterImage {
  const std::uint8_t* pixels = nullptr;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t stride = 0; // bytes per row

  // The pixel at (x, y) unpremultiplied to straight RGBA8, for tests and diagnostics.
  [[nodiscard]] std::uint32_t rgba_at(std::uint32_t x, std::uint32_t y) const;
};

struct RasterizeError {
  std::string message;
};

// An image of enough rows is drawn in horizontal bands at once, on the calling thread and on
// worker threads kept for the process; each band's pixels are exactly those of a replay of the
// whole image on one thread.
class CairoRasterizer {
public:
  // Bands: as many as the machine has cores to spare, up to 4.
  CairoRasterizer();
  // At most `most_bands` bands (1: the calling thread alone), whatever the machine.
  explicit CairoRasterizer(std::size_t most_bands);
  ~CairoRasterizer();
  CairoRasterizer(CairoRasterizer&&) noexcept;
  CairoRasterizer& operator=(CairoRasterizer&&) noexcept;
  CairoRasterizer(const CairoRasterizer&) = delete;
  CairoRasterizer& operator=(const CairoRasterizer&) = delete;

  // Draws the scene over the base colour. The image stays valid until the next render.
  [[nodiscard]] std::expected<RasterImage, RasterizeError> render(const Scene& scene,
                                                                  const RenderParams& params);
  // Draws the scene again only inside `boxes`, into the image of the last render, which must
  // have the params' size; every pixel outside keeps what earlier renders drew. Only the
  // draw objects (by draw-tag index) marked in `redraw` are replayed, whole and unclipped on
  // a scratch image of the same size, whose boxes are then copied: every object that reaches
  // into a box must be marked, and the boxes' pixels are then exactly those of a whole render
  // (a clip would change Cairo's rounding at some pixels).
  [[nodiscard]] std::expected<RasterImage, RasterizeError>
  render_within(const Scene& scene, const RenderParams& params,
                std::span<const geom::PixelBox> boxes, std::span<const std::uint8_t> redraw);
  // Drops the converted pixels kept for an image, so its data is read again.
  void mark_image_dirty(std::uint64_t image_id);
  // Images whose converted pixels are kept (those drawn by the last render).
  [[nodiscard]] std::size_t cached_images() const;

  struct State; // Cairo objects; defined in the source

private:
  std::unique_ptr<State> m_state;
};

} // namespace platform::vector
