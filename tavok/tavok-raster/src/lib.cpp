#include <algorithm>

#include "tavok_hal/aviso.h"
#include "tavok_raster/renderer.h"

namespace tavok_raster {
std::string RasterError::display() const {
  return std::string("cairo ") + (kind == Kind::Init ? "init: " : "render: ") + text;
}

std::string RasterError::debug() const {
  return std::string(kind == Kind::Init ? "Init" : "Render") + "(\"" + text + "\")";
}

Renderer::~Renderer() = default;
Renderer::Renderer(Renderer&&) noexcept = default;
Renderer& Renderer::operator=(Renderer&&) noexcept = default;

std::expected<Renderer, RasterError> Renderer::create(const tavok_hal::Hal& hal) {
  auto info = hal.adapter ? hal.adapter.get_info() : pg::AdapterInfo{};
  tavok_hal::aviso::escribir("tavok-raster: ", kRendererLabel, " sobre ",
                             pg::to_string(info.backend), " · ", info.name, " (",
                             pg::to_string(info.device_type), ")");
  if (!hal.device)
    return std::unexpected(RasterError{RasterError::Kind::Init, "no device"});
  if (hal.device.is_lost())
    return std::unexpected(RasterError{RasterError::Kind::Init, "device lost"});
  Renderer r;
  r.m_device = hal.device;
  const pg::Device& d = hal.device;
  d.push_error_scope(pg::ErrorFilter::Validation);
  // The rasterised image is uploaded as it lies in memory (Cairo's B, G, R, A bytes into an
  // RGBA texture, the faster upload here) and swizzled back while it is drawn.
  r.m_blitter = pg::TextureBlitter(d, pg::TextureFormat::Rgba8Unorm, pg::ChannelOrder::Bgra);
  if (auto err = d.pop_error_scope())
    return std::unexpected(RasterError{RasterError::Kind::Init, err->message});
  return r;
}

void Renderer::mark_images(const Scene& scene) {
  const auto& patches = scene.encoding().resources.patches;
  if (patches.empty()) {
    m_seen.clear();
    return;
  }
  // Only the images of this scene are remembered: with text on screen there is never a
  // scene without patches, and a list that only grew would hold every image ever shown.
  std::vector<std::uint64_t> now;
  for (const auto& p : patches) {
    if (p.kind != platform::vector::PatchKind::Image)
      continue;
    std::uint64_t id = p.image.data.id();
    if (std::find(now.begin(), now.end(), id) != now.end())
      continue;
    if (std::find(m_seen.begin(), m_seen.end(), id) == m_seen.end()) {
      m_raster.mark_image_dirty(id);
      ++m_marked;
    }
    now.push_back(id);
  }
  m_seen = std::move(now);
}

void Renderer::upload(const tavok_hal::Hal& hal, const platform::vector::RasterImage& image,
                      const pg::TextureView& target) {
  const pg::Device& d = hal.device;
  constexpr std::size_t kKept = 4;
  auto it = std::find_if(m_uploads.begin(), m_uploads.end(), [&](const Upload& u) {
    return u.texture.width() == image.width && u.texture.height() == image.height;
  });
  if (it == m_uploads.end()) {
    if (m_uploads.size() == kKept)
      m_uploads.pop_back();
    Upload u;
    u.texture = d.create_texture({"tavok-raster-image",
                                  {image.width, image.height, 1},
                                  1,
                                  1,
                                  pg::TextureDimension::D2,
                                  pg::TextureFormat::Rgba8Unorm,
                                  pg::TextureUsage::CopyDst | pg::TextureUsage::TextureBinding});
    u.view = u.texture.create_view();
    m_uploads.insert(m_uploads.begin(), std::move(u));
  } else {
    std::rotate(m_uploads.begin(), it, it + 1);
  }
  const Upload& upload = m_uploads.front();
  hal.queue.write_texture(
      {&upload.texture}, std::as_bytes(std::span(image.pixels, std::size_t(image.stride) * image.height)),
      {0, image.stride, image.height}, {image.width, image.height, 1});
  auto encoder = d.create_command_encoder({"tavok-raster-encoder"});
  m_blitter.copy(d, encoder, upload.view, target);
  hal.queue.submit(encoder.finish());
}

std::expected<void, RasterError> Renderer::render_to_view(const tavok_hal::Hal& hal,
                                                          const Scene& scene,
                                                          const pg::TextureView& target,
                                                          std::uint32_t width, std::uint32_t height,
                                                          platform::geom::Color base_color) {
  mark_images(scene);
  auto image = m_raster.render(scene, {width, height, base_color});
  if (!image)
    return std::unexpected(RasterError{RasterError::Kind::Render, image.error().message});
  upload(hal, *image, target);
  return {};
}

std::expected<void, RasterError> Renderer::render(const tavok_hal::Hal& hal, const Scene& scene,
                                                  const tavok_hal::Frame& frame,
                                                  platform::geom::Color base_color) {
  return render_to_view(hal, scene, frame.target_view, frame.width, frame.height, base_color);
}

} // namespace tavok_raster
