#pragma once
// The vector renderer for the toolkit: scenes are rasterised by Cairo into a premultiplied
// image that is uploaded and drawn into a texture view of the frame.

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu/blit.h"
#include "platform/gpu/gpu.h"
#include "platform/vector/cairo_rasterizer.h"
#include "platform/vector/objects.h"
#include "platform/vector/scene.h"
#include "tavok_hal/hal.h"
#include "tavok_hal/surface.h"
#include "tavok_raster/damage.h"

namespace tavok_raster {

namespace pg = platform::gpu;
using platform::vector::Scene;

struct RasterError {
  enum class Kind { Init, Render };
  Kind kind = Kind::Render;
  std::string text;

  // "cairo init: …" or "cairo render: …"
  [[nodiscard]] std::string display() const;
  // Init("…") or Render("…")
  [[nodiscard]] std::string debug() const;
  friend bool operator==(const RasterError&, const RasterError&) = default;
};

// The label the notice and the errors name the renderer by.
inline constexpr const char* kRendererLabel = "cairo (cpu, rgba upload)";

class Renderer {
public:
  // Announces the adapter ("tavok-raster: … sobre … · … (…)") and makes the upload
  // pipeline for the context's device.
  [[nodiscard]] static std::expected<Renderer, RasterError> create(const tavok_hal::Hal& hal);

  ~Renderer();
  Renderer(Renderer&&) noexcept;
  Renderer& operator=(Renderer&&) noexcept;

  // Replaces the target's pixels with the scene over `base_color`.
  [[nodiscard]] std::expected<void, RasterError>
  render_to_view(const tavok_hal::Hal& hal, const Scene& scene, const pg::TextureView& target,
                 std::uint32_t width, std::uint32_t height, platform::geom::Color base_color);
  // Into the frame's target view at the frame's size.
  [[nodiscard]] std::expected<void, RasterError> render(const tavok_hal::Hal& hal,
                                                        const Scene& scene,
                                                        const tavok_hal::Frame& frame,
                                                        platform::geom::Color base_color);

  // What a kept render drew.
  struct KeptRender {
    bool whole = false;       // the whole picture
    std::size_t boxes = 0;    // else this many boxes where the scene changed (0: nothing)
    std::uint64_t pixels = 0; // pixels rasterised and uploaded
  };
  // A picture kept between calls, for the main window: the scene is compared with the last
  // one rendered this way, and only the boxes where their pictures may differ are rasterised
  // again and uploaded into `target`, which must still hold the last call's picture (call
  // `forget_kept` when it does not). The whole picture is drawn after `forget_kept`, a failed
  // render, a new size or base colour, and when the changes cover much of it.
  [[nodiscard]] std::expected<KeptRender, RasterError>
  render_kept(const tavok_hal::Hal& hal, const Scene& scene, const pg::TextureView& target,
              std::uint32_t width, std::uint32_t height, platform::geom::Color base_color,
              const DamageLimits& limits = {});
  void forget_kept() { m_kept.valid = false; }

  // Records and submits the upload of a rasterised image into the target view.
  void upload(const tavok_hal::Hal& hal, const platform::vector::RasterImage& image,
              const pg::TextureView& target);

  // Image identities seen by earlier renders, whose pixels the rasterizer holds.
  [[nodiscard]] const std::vector<std::uint64_t>& seen_images() const { return m_seen; }
  // How many times an image was marked dirty.
  [[nodiscard]] std::uint64_t images_marked_dirty() const { return m_marked; }
  [[nodiscard]] platform::vector::CairoRasterizer& rasterizer() { return m_raster; }

private:
  Renderer() = default;
  void mark_images(const Scene& scene);
  // The boxes of the image into the same boxes of the target.
  void upload_boxes(const tavok_hal::Hal& hal, const platform::vector::RasterImage& image,
                    std::span<const PixelBox> boxes, const pg::TextureView& target);

  const pg::TextureBlitter& blitter();

  pg::Device m_device;
  pg::TextureBlitter m_blitter; // made at first use
  // Upload textures by size: a frame rasterises the window and its over layers, each of
  // its own size, and a single texture would be made anew (and cleared) at every switch.
  struct Upload {
    pg::Texture texture;
    pg::TextureView view;
  };
  // The upload texture of this size, made when missing, moved to the front.
  const Upload& upload_texture(const tavok_hal::Hal& hal, std::uint32_t width,
                               std::uint32_t height);
  std::vector<Upload> m_uploads; // most recently used first
  platform::vector::CairoRasterizer m_raster;
  std::vector<std::uint64_t> m_seen;
  std::uint64_t m_marked = 0;
  // The kept picture: its own rasterizer (other renders of other sizes would replace the
  // image), the scene it shows and that scene's objects.
  struct Kept {
    platform::vector::CairoRasterizer raster;
    Scene scene;
    std::vector<platform::vector::DrawObject> objects;
    std::vector<platform::vector::DrawObject> next_objects;
    platform::vector::BoundsCache bounds, next_bounds;
    std::uint32_t width = 0, height = 0;
    platform::geom::Color base_color;
    bool valid = false;
  };
  Kept m_kept;
};

} // namespace tavok_raster
