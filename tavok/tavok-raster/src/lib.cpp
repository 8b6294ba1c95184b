#include <algorithm>

#include "tavok_hal/aviso.h"
#include "tavok_raster/renderer.h"

namespace tavok_raster {
namespace {

// The rasterised image is uploaded as it lies in memory (Cairo's B, G, R, A bytes into an
// RGBA texture, the faster upload here) and swizzled back while it is drawn.
constexpr const char* kUploadShader = R"(
layout(binding = 0) uniform sampler2D image;
#ifdef GPU_STAGE_VERTEX
layout(location = 0) out vec2 uv;
void vs_image() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? -3.0 : 1.0);
  uv = vec2(p.x * 0.5 + 0.5, 0.5 - p.y * 0.5);
  gl_Position = vec4(p, 0.0, 1.0);
}
#endif
#ifdef GPU_STAGE_FRAGMENT
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 color;
void fs_image() { color = texture(image, uv).bgra; }
#endif
)";

} // namespace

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
  r.m_layout = d.create_bind_group_layout(
      {"tavok-raster-image-bgl",
       {{0, pg::ShaderStage::Fragment,
         pg::TextureBindingLayout{pg::TextureSampleType::UnfilterableFloat}}}});
  auto pl = d.create_pipeline_layout({"tavok-raster-image-pl", {&r.m_layout}});
  auto module = d.create_shader_module({"tavok-raster-image-shader", kUploadShader});
  pg::RenderPipelineDescriptor desc;
  desc.label = "tavok-raster-image";
  desc.layout = &pl;
  desc.vertex = {&module, "vs_image", {}};
  desc.fragment = pg::FragmentState{&module, "fs_image", {{pg::TextureFormat::Rgba8Unorm}}};
  r.m_pipeline = d.create_render_pipeline(desc);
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
  if (!m_image || m_image.width() != image.width || m_image.height() != image.height) {
    m_image = d.create_texture({"tavok-raster-image",
                                {image.width, image.height, 1},
                                1,
                                1,
                                pg::TextureDimension::D2,
                                pg::TextureFormat::Rgba8Unorm,
                                pg::TextureUsage::CopyDst | pg::TextureUsage::TextureBinding});
    auto view = m_image.create_view();
    m_bind = d.create_bind_group({"tavok-raster-image-bg", &m_layout, {{0, &view}}});
  }
  hal.queue.write_texture(
      {&m_image}, std::as_bytes(std::span(image.pixels, std::size_t(image.stride) * image.height)),
      {0, image.stride, image.height}, {image.width, image.height, 1});
  auto encoder = d.create_command_encoder({"tavok-raster-encoder"});
  {
    auto pass = encoder.begin_render_pass(
        {"tavok-raster-pass", {{&target, nullptr, pg::LoadOp::Clear, pg::StoreOp::Store, {}}}});
    pass.set_pipeline(m_pipeline);
    pass.set_bind_group(0, m_bind);
    pass.draw(3);
    pass.end();
  }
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
