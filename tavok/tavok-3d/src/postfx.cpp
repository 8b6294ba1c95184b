/*
 * Renders a scene offscreen, then composites it with a bloom term onto an output view. prepare
 * creates the scene color and depth targets at supersampled size and a half-size bloom target,
 * rebuilding them only when sizes change, and writes the config into two uniform buffers.
 * scene_pass opens a pass that clears those targets so the caller can draw into them. resolve or
 * resolve_in then runs a bright pass, which thresholds and blurs the scene into the bloom target,
 * and a blit that adds intensity-scaled bloom to the scene over the output. Before prepare,
 * scene_pass returns an error and resolve draws nothing.
 */
#include <tavok_3d/postfx.h>

#include "gpu_util.h"

#include <algorithm>

namespace tavok_3d::postfx {
namespace {

const std::string kBrightFragment = R"GLSL(
#ifdef GPU_STAGE_FRAGMENT
layout(binding = 0) uniform sampler2D scene_tex;
layout(std140, binding = 8) uniform U { vec4 params; } u; // threshold, knee, radius
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 o_color;
void fs() {
  vec2 texel = 1.0 / vec2(textureSize(scene_tex, 0));
  vec3 sum = vec3(0.0);
  for (int j = -2; j <= 2; ++j)
    for (int i = -2; i <= 2; ++i) {
      vec3 c = texture(scene_tex, uv + vec2(i, j) * texel * u.params.z).rgb;
      float l = dot(c, vec3(0.2126, 0.7152, 0.0722));
      sum += c * clamp((l - u.params.x) / u.params.y, 0.0, 1.0);
    }
  o_color = vec4(sum / 25.0, 1.0);
}
#endif
)GLSL";

// Adds the bloom color times intensity to the scene color and forces alpha to 1.
const std::string kBlitFragment = R"GLSL(
#ifdef GPU_STAGE_FRAGMENT
layout(binding = 0) uniform sampler2D scene_tex;
layout(binding = 8) uniform sampler2D bloom_tex;
layout(std140, binding = 16) uniform U { vec4 params; } u; // intensity
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 o_color;
void fs() {
  o_color = vec4(texture(scene_tex, uv).rgb + texture(bloom_tex, uv).rgb * u.params.x, 1.0);
}
#endif
)GLSL";

} // namespace

// Halves each side with a floor of 1, for example 1921×1080 becomes 960×540 and 1×1 stays 1×1. It
// takes the output size, not the supersampled scene size.
Size bloom_size(std::uint32_t width, std::uint32_t height) {
  return {std::max(width / 2, 1u), std::max(height / 2, 1u)};
}

PostFx::PostFx(const gpu::Device& device, gpu::TextureFormat format)
    : PostFx(device, format, PostFxConfig{}) {}

PostFx::PostFx(const gpu::Device& device, gpu::TextureFormat format, const PostFxConfig& config)
    : m_config(config) {
  m_tex_layout = detail::texture_sampler_layout(device, "tavok-3d-postfx-tex-layout");
  m_uniform_layout =
      detail::uniform_layout(device, "tavok-3d-postfx-uniform-layout", gpu::ShaderStage::Fragment);
  gpu::SamplerDescriptor sd;
  sd.label = "tavok-3d-postfx-sampler";
  // Both passes sample through this linear sampler, so the larger scene texture and the smaller
  // bloom texture are filtered when read at another resolution.
  sd.mag_filter = sd.min_filter = sd.mipmap_filter = gpu::FilterMode::Linear;
  m_sampler = device.create_sampler(sd);

  // Builds a full-screen pipeline with no vertex buffers by prepending the shared vertex stage to
  // the fragment source. The pipeline layout is written into the member passed by reference, so
  // the descriptor points at storage that outlives the lambda.
  const auto pipeline = [&](const std::string& label, const std::string& fragment,
                            gpu::PipelineLayout& layout,
                            std::vector<const gpu::BindGroupLayout*> groups,
                            gpu::TextureFormat target) {
    const gpu::ShaderModule module =
        device.create_shader_module({label, std::string(gpu::kFullScreenVertexStage) + fragment});
    layout = device.create_pipeline_layout({label, std::move(groups)});
    gpu::RenderPipelineDescriptor pd;
    pd.label = label;
    pd.layout = &layout;
    pd.vertex = {&module, "vs", {}};
    pd.fragment = gpu::FragmentState{&module, "fs", {gpu::ColorTargetState{target}}};
    return device.create_render_pipeline(pd);
  };
  // The bloom target is always rgba8unorm, so the bright pass is built for it whatever the
  // output format.
  m_bright = pipeline("tavok-3d-postfx-bright", kBrightFragment, m_bright_layout,
                      {&m_tex_layout, &m_uniform_layout}, gpu::TextureFormat::Rgba8Unorm);
  // The texture layout is listed twice: group 0 for the scene, group 1 for the bloom and group 2
  // for the intensity uniform. The blit renders in the caller's output format.
  m_blit = pipeline("tavok-3d-postfx-blit", kBlitFragment, m_blit_layout,
                    {&m_tex_layout, &m_tex_layout, &m_uniform_layout}, format);
  const auto usage = gpu::BufferUsage::Uniform | gpu::BufferUsage::CopyDst;
  // Each uniform buffer is 16 bytes, one vec4 of params.
  m_bright_u = device.create_buffer({"tavok-3d-postfx-bright-u", 16, usage});
  m_blit_u = device.create_buffer({"tavok-3d-postfx-blit-u", 16, usage});
  m_bright_u_group = device.create_bind_group(
      {"tavok-3d-postfx-bright-u-bg", &m_uniform_layout, {{0, gpu::BufferBinding{&m_bright_u}}}});
  m_blit_u_group = device.create_bind_group(
      {"tavok-3d-postfx-blit-u-bg", &m_uniform_layout, {{0, gpu::BufferBinding{&m_blit_u}}}});
}

Size PostFx::scene_size(std::uint32_t width, std::uint32_t height) const {
  // A supersample of 0 is treated as 1; with 2, an 800×600 output gives a 1600×1200 scene.
  const std::uint32_t s = std::max(m_config.supersample, 1u);
  return {width * s, height * s};
}

std::optional<Size> PostFx::prepared_scene_size() const {
  return m_scene_color ? std::optional<Size>(m_scene_size) : std::nullopt;
}
std::optional<Size> PostFx::prepared_bloom_size() const {
  return m_bloom ? std::optional<Size>(m_bloom_size) : std::nullopt;
}

void PostFx::prepare(const gpu::Device& device, const gpu::Queue& queue, std::uint32_t width,
                     std::uint32_t height) {
  // A zero-sized output returns early and keeps the previous targets and uniforms.
  if (width == 0 || height == 0)
    return;
  const auto target = [&](const char* label, Size size, gpu::TextureFormat format,
                          std::uint32_t usage) {
    Target t;
    t.texture = device.create_texture(
        {label, {size.first, size.second, 1}, 1, 1, gpu::TextureDimension::D2, format, usage});
    t.view = t.texture.create_view();
    return t;
  };
  const auto sampled = gpu::TextureUsage::TextureBinding | gpu::TextureUsage::RenderAttachment;
  const Size scene = scene_size(width, height);
  // The scene bind group refers to the color view, so it is rebuilt whenever that view is
  // replaced.
  if (!m_scene_color || m_scene_size != scene) {
    m_scene_color =
        target("tavok-3d-postfx-scene-color", scene, gpu::TextureFormat::Rgba8Unorm, sampled);
    m_scene_depth = target("tavok-3d-postfx-scene-depth", scene, gpu::TextureFormat::Depth32Float,
                           gpu::TextureUsage::RenderAttachment);
    m_scene_group = device.create_bind_group(
        {"tavok-3d-postfx-scene-bg", &m_tex_layout, {{0, &m_scene_color->view}, {1, &m_sampler}}});
    m_scene_size = scene;
  }
  // The bloom size follows the output size rather than the supersampled scene size.
  const Size bloom = bloom_size(width, height);
  if (!m_bloom || m_bloom_size != bloom) {
    m_bloom = target("tavok-3d-postfx-bloom-color", bloom, gpu::TextureFormat::Rgba8Unorm, sampled);
    m_bloom_group = device.create_bind_group(
        {"tavok-3d-postfx-bloom-bg", &m_tex_layout, {{0, &m_bloom->view}, {1, &m_sampler}}});
    m_bloom_size = bloom;
  }
  // The knee is floored at 1e-4 because the bright shader divides by it. Both uniforms are
  // rewritten on every call, even when the targets are reused.
  const std::array<float, 4> bright{m_config.threshold, std::max(m_config.knee, 1e-4f),
                                    m_config.radius, 0};
  const std::array<float, 4> blit{m_config.intensity, 0, 0, 0};
  queue.write_buffer(m_bright_u, 0, std::as_bytes(std::span(bright)));
  queue.write_buffer(m_blit_u, 0, std::as_bytes(std::span(blit)));
}

std::expected<gpu::RenderPass, std::string> PostFx::scene_pass(gpu::CommandEncoder& encoder,
                                                               gpu::Color clear) const {
  if (!m_scene_color)
    return std::unexpected(std::string("PostFx::scene_pass sin prepare() previo"));
  gpu::RenderPassDescriptor rp;
  rp.label = "tavok-3d-postfx-scene";
  // Color is cleared to the caller's color and depth to 1.0, and both are stored for the resolve.
  rp.color_attachments.push_back(
      {&m_scene_color->view, nullptr, gpu::LoadOp::Clear, gpu::StoreOp::Store, clear});
  rp.depth_stencil_attachment = gpu::RenderPassDepthStencilAttachment{
      &m_scene_depth->view, gpu::LoadOp::Clear, gpu::StoreOp::Store, 1.0f, false};
  return encoder.begin_render_pass(rp);
}

void PostFx::resolve(gpu::CommandEncoder& encoder, const gpu::TextureView& output) const {
  resolve_impl(encoder, output, std::nullopt, 0, 0);
}

void PostFx::resolve_in(gpu::CommandEncoder& encoder, const gpu::TextureView& output,
                        const scene::Viewport& viewport, std::uint32_t width,
                        std::uint32_t height) const {
  resolve_impl(encoder, output, viewport, width, height);
}

void PostFx::resolve_impl(gpu::CommandEncoder& encoder, const gpu::TextureView& output,
                          const std::optional<scene::Viewport>& viewport, std::uint32_t width,
                          std::uint32_t height) const {
  // 1. Nothing before prepare.
  if (!m_scene_color)
    return;
  // 2. Bright pass into the bloom target.
  {
    // The bloom target is cleared to opaque black and then fully covered by the full-screen
    // triangle.
    gpu::RenderPassDescriptor rp;
    rp.label = "tavok-3d-postfx-bright";
    rp.color_attachments.push_back(
        {&m_bloom->view, nullptr, gpu::LoadOp::Clear, gpu::StoreOp::Store, {0, 0, 0, 1}});
    gpu::RenderPass pass = encoder.begin_render_pass(rp);
    pass.set_pipeline(m_bright);
    pass.set_bind_group(0, m_scene_group);
    pass.set_bind_group(1, m_bright_u_group);
    // Three vertices with no buffer draw one full-screen triangle.
    pass.draw(3, 1);
    pass.end();
  }
  // 3.-5. Composite onto the output, optionally inside a viewport.
  gpu::RenderPassDescriptor rp;
  rp.label = "tavok-3d-postfx-blit";
  // Load keeps the output's existing contents, so anything outside the viewport or scissor is
  // preserved.
  rp.color_attachments.push_back({&output, nullptr, gpu::LoadOp::Load, gpu::StoreOp::Store, {}});
  gpu::RenderPass pass = encoder.begin_render_pass(rp);
  if (viewport) {
    // The negated comparisons also reject NaN sizes. A viewport under one pixel ends the pass with
    // nothing drawn, leaving the output as loaded.
    if (!(viewport->w >= 1.0f) || !(viewport->h >= 1.0f)) {
      pass.end();
      return;
    }
    pass.set_viewport(viewport->x, viewport->y, viewport->w, viewport->h, 0.0f, 1.0f);
    // The scissor is clamped to width × height; an empty result means the viewport lies wholly
    // outside the target.
    const scene::ScissorRect s = scene::clamp_scissor(*viewport, width, height);
    if (s.w == 0 || s.h == 0) {
      pass.end();
      return;
    }
    pass.set_scissor_rect(s.x, s.y, s.w, s.h);
  }
  pass.set_pipeline(m_blit);
  pass.set_bind_group(0, m_scene_group);
  pass.set_bind_group(1, m_bloom_group);
  pass.set_bind_group(2, m_blit_u_group);
  pass.draw(3, 1);
  pass.end();
}

} // namespace tavok_3d::postfx
