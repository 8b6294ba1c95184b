/*
 * Rasterises vector scenes on the CPU and puts the resulting pixels into a GPU texture view.
 * `render` and `render_to_view` draw whole frames. `render_kept` keeps the last scene, its draw
 * objects and bounds, and so rasterises and uploads only the damaged boxes. Pixels go straight
 * into a BGRA target of the image's size; otherwise they go into a cached RGBA upload texture and
 * a blitter pass copies them across. `mark_images` runs before each render and marks images new
 * since the last scene dirty in both rasterisers.
 */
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
  // Adapter details are logged even without an adapter, using default-constructed info.
  auto info = hal.adapter ? hal.adapter.get_info() : pg::AdapterInfo{};
  tavok_hal::aviso::escribir("tavok-raster: ", kRendererLabel, " sobre ",
                             pg::to_string(info.backend), " · ", info.name, " (",
                             pg::to_string(info.device_type), ")");
  // A missing or lost device is refused before any renderer is built.
  if (!hal.device)
    return std::unexpected(RasterError{RasterError::Kind::Init, "no device"});
  if (hal.device.is_lost())
    return std::unexpected(RasterError{RasterError::Kind::Init, "device lost"});
  Renderer r;
  r.m_device = hal.device;
  return r;
}

const pg::TextureBlitter& Renderer::blitter() {
  // Made at the first target that cannot take the rasteriser's bytes as they lie: an RGBA
  // one, into which they are uploaded as they lie (Cairo's B, G, R, A) and swizzled back.
  if (!m_blitter)
    m_blitter = pg::TextureBlitter(m_device, pg::TextureFormat::Rgba8Unorm, pg::ChannelOrder::Bgra);
  return m_blitter;
}

// A scene with no patches forgets every image seen so far.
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
    // An image used several times in one scene is handled once.
    if (std::find(now.begin(), now.end(), id) != now.end())
      continue;
    // Only ids absent from the previous scene are marked, in both rasterisers: going from [5, 7]
    // to [7, 9] marks only 9, and the remembered list becomes [7, 9].
    if (std::find(m_seen.begin(), m_seen.end(), id) == m_seen.end()) {
      m_raster.mark_image_dirty(id);
      m_kept.raster.mark_image_dirty(id);
      ++m_marked;
    }
    now.push_back(id);
  }
  m_seen = std::move(now);
}

// Keeps up to four upload textures keyed by size, most recently used first.
const Renderer::Upload& Renderer::upload_texture(const tavok_hal::Hal& hal, std::uint32_t width,
                                                 std::uint32_t height) {
  constexpr std::size_t kKept = 4;
  auto it = std::find_if(m_uploads.begin(), m_uploads.end(), [&](const Upload& u) {
    return u.texture.width() == width && u.texture.height() == height;
  });
  if (it == m_uploads.end()) {
    // On a miss with the cache full, the least recently used texture at the back is dropped.
    if (m_uploads.size() == kKept)
      m_uploads.pop_back();
    Upload u;
    u.texture =
        hal.device.create_texture({"tavok-raster-image",
                                   {width, height, 1},
                                   1,
                                   1,
                                   pg::TextureDimension::D2,
                                   pg::TextureFormat::Rgba8Unorm,
                                   pg::TextureUsage::CopyDst | pg::TextureUsage::TextureBinding});
    u.view = u.texture.create_view();
    m_uploads.insert(m_uploads.begin(), std::move(u));
  } else {
    // On a hit the texture moves to the front: [A, B, C, D] with C hit becomes [C, A, B, D].
    std::rotate(m_uploads.begin(), it, it + 1);
  }
  // The reference lasts only until the next call, which may reorder or drop entries.
  return m_uploads.front();
}

namespace {

// A target that holds the image's bytes as they lie (a BGRA texture of the image's size,
// viewed whole) takes them directly: no upload texture and no pass to swizzle them.
pg::Texture direct_target(const platform::vector::RasterImage& image,
                          const pg::TextureView& target) {
  pg::Texture t = target.texture();
  if (!t || !target.whole() || t.format() != pg::TextureFormat::Bgra8Unorm ||
      t.dimension() != pg::TextureDimension::D2 || t.mip_level_count() != 1 ||
      t.depth_or_array_layers() != 1 || t.width() != image.width || t.height() != image.height)
    return {};
  return t;
}

} // namespace

void Renderer::upload(const tavok_hal::Hal& hal, const platform::vector::RasterImage& image,
                      const pg::TextureView& target) {
  // The image stride serves as bytes per row, so the span covers stride × height bytes.
  if (pg::Texture direct = direct_target(image, target)) {
    hal.queue.write_texture(
        {&direct}, std::as_bytes(std::span(image.pixels, std::size_t(image.stride) * image.height)),
        {0, image.stride, image.height}, {image.width, image.height, 1});
    return;
  }
  const pg::Device& d = hal.device;
  const Upload& upload = upload_texture(hal, image.width, image.height);
  hal.queue.write_texture(
      {&upload.texture},
      std::as_bytes(std::span(image.pixels, std::size_t(image.stride) * image.height)),
      {0, image.stride, image.height}, {image.width, image.height, 1});
  auto encoder = d.create_command_encoder({"tavok-raster-encoder"});
  // The blitter pass converts the RGBA upload into whatever format the target has.
  blitter().copy(d, encoder, upload.view, target);
  hal.queue.submit(encoder.finish());
}

void Renderer::upload_boxes(const tavok_hal::Hal& hal, const platform::vector::RasterImage& image,
                            std::span<const PixelBox> boxes, const pg::TextureView& target) {
  if (boxes.empty())
    return;
  const auto write_boxes = [&](const pg::Texture& texture) {
    for (const PixelBox& b : boxes) {
      // A box starts at its top-left pixel, four bytes each. Its span runs only to the last pixel
      // of its last row: with stride 400 and a box at (10, 2) that is 5×3, first is 840 and length
      // is 2 × 400 + 20 = 820.
      const std::size_t first = std::size_t(b.y) * image.stride + std::size_t(b.x) * 4;
      const std::size_t length =
          std::size_t(b.height - 1) * image.stride + std::size_t(b.width) * 4;
      hal.queue.write_texture({&texture, 0, {b.x, b.y, 0}},
                              std::as_bytes(std::span(image.pixels + first, length)),
                              {0, image.stride, b.height}, {b.width, b.height, 1});
    }
  };
  if (pg::Texture direct = direct_target(image, target)) {
    write_boxes(direct);
    return;
  }
  const pg::Device& d = hal.device;
  // The upload texture may hold another picture of this size: only the boxes are written,
  // and only the boxes are copied out of it.
  const Upload& upload = upload_texture(hal, image.width, image.height);
  write_boxes(upload.texture);
  auto encoder = d.create_command_encoder({"tavok-raster-encoder"});
  blitter().copy_rects(d, encoder, upload.view, target, boxes);
  hal.queue.submit(encoder.finish());
}

std::expected<Renderer::KeptRender, RasterError>
Renderer::render_kept(const tavok_hal::Hal& hal, const Scene& scene, const pg::TextureView& target,
                      std::uint32_t width, std::uint32_t height, platform::geom::Color base_color,
                      const DamageLimits& limits) {
  namespace pv = platform::vector;
  // Images are marked first, so the kept rasteriser sees new images as dirty before it renders.
  mark_images(scene);
  Kept& k = m_kept;
  // The new scene's objects go into the `next_` buffers, so the previous frame's lists stay intact
  // for comparison.
  pv::list_draw_objects(scene.encoding(), k.next_objects);
  k.next_bounds.known.clear();
  const pv::RenderParams params{width, height, base_color};
  // Damage is computed only against a valid previous render of the same size and base colour;
  // anything else redraws everything.
  const bool comparable =
      k.valid && k.width == width && k.height == height && k.base_color == base_color;
  Damage damage{.everything = true};
  if (comparable)
    damage =
        damage_between({k.scene.encoding(), k.objects, k.bounds},
                       {scene.encoding(), k.next_objects, k.next_bounds}, width, height, limits);
  KeptRender done;
  // With no boxes nothing that shows changed, though the scene may differ in what draws nothing.
  if (damage.everything || !damage.boxes.empty()) {
    // Cleared before rendering, so a failed render returns with the kept state invalid and the
    // next call redraws everything.
    k.valid = false;
    auto image = damage.everything
                     ? k.raster.render(scene, params)
                     : k.raster.render_within(scene, params, damage.boxes, damage.redraw);
    if (!image)
      return std::unexpected(RasterError{RasterError::Kind::Render, image.error().message});
    if (damage.everything) {
      upload(hal, *image, target);
      // The pixel count is taken in 64 bits so large targets do not overflow.
      done = {.whole = true, .pixels = std::uint64_t{width} * height};
    } else {
      upload_boxes(hal, *image, damage.boxes, target);
      done = {.boxes = damage.boxes.size(), .pixels = damage.area()};
    }
  }
  // Reached on success or when nothing changed; the new scene becomes the reference, and the swaps
  // reuse the old lists' storage.
  k.scene = scene;
  std::swap(k.objects, k.next_objects);
  std::swap(k.bounds, k.next_bounds);
  k.width = width;
  k.height = height;
  k.base_color = base_color;
  k.valid = true;
  return done;
}

std::expected<void, RasterError> Renderer::render_to_view(const tavok_hal::Hal& hal,
                                                          const Scene& scene,
                                                          const pg::TextureView& target,
                                                          std::uint32_t width, std::uint32_t height,
                                                          platform::geom::Color base_color) {
  mark_images(scene);
  // Uses `m_raster`, kept apart from the kept rasteriser, so full-frame renders leave the damage
  // state alone.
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
