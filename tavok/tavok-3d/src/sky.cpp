/*
 * Draws a textured sky behind the scene as one full-screen triangle. The fragment program has two
 * modes. The spherical mode builds the view ray from yaw, pitch and horizontal field of view,
 * samples an equirectangular image and fades to black near the poles. The flat mode scrolls a
 * panorama horizontally by yaw and vertically by pitch. pack_sky lays out the parameters;
 * SkyBackdrop builds the pipeline, uniform buffer and sampler once; set_texture installs the
 * image; upload writes the parameters each frame; and draw records the triangle once an image
 * exists.
 */
#include <tavok_3d/sky.h>

#include "gpu_util.h"

namespace tavok_3d::sky {
namespace {

// Appended to the shared full-screen vertex stage. The SkyU block is declared for every stage,
// while the code under GPU_STAGE_FRAGMENT belongs to the fragment stage only. Flat mode repeats
// the image wraps times per turn through fract and clamps v.
const std::string kSkyFragment = R"GLSL(
layout(std140, binding = 0) uniform SkyU {
  float yaw, pitch, fov_x, aspect, wraps, v_scale, pitch_scale, v_offset, mode;
} u;
#ifdef GPU_STAGE_FRAGMENT
layout(binding = 8) uniform sampler2D sky_tex;
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 o_color;
const float PI = 3.14159265;
void fs() {
  vec2 scr = uv;
  if (u.mode > 0.5) {
    vec3 zaxis = normalize(vec3(cos(u.pitch) * sin(u.yaw), sin(u.pitch), cos(u.pitch) * cos(u.yaw)));
    vec3 xaxis = normalize(cross(vec3(0, 1, 0), zaxis));
    vec3 yaxis = cross(zaxis, xaxis);
    float tan_x = tan(u.fov_x / 2.0), tan_y = tan_x / u.aspect;
    float nx = scr.x * 2.0 - 1.0, ny = 1.0 - scr.y * 2.0;
    vec3 dir = normalize(nx * tan_x * xaxis + ny * tan_y * yaxis - zaxis);
    float azimuth = atan(dir.x, dir.z);
    float elevation = asin(clamp(dir.y, -1.0, 1.0));
    vec2 st = vec2(azimuth / (2.0 * PI) + 0.5, 0.5 - elevation / PI);
    // Near the poles the image fades to black instead of fanning out into streaks.
    float pole = smoothstep(0.78, 0.995, abs(dir.y));
    o_color = texture(sky_tex, st) * (1.0 - pole);
  } else {
    float angle = u.yaw - (scr.x - 0.5) * u.fov_x;
    float uu = fract(angle / (2.0 * PI) * u.wraps);
    float vv = clamp(scr.y * u.v_scale - u.pitch * u.pitch_scale + u.v_offset, 0.0, 1.0);
    o_color = texture(sky_tex, vec2(uu, vv));
  }
}
#endif
)GLSL";

} // namespace

// Writes nine floats in SkyU's order, with mode 1 for spherical and 0 otherwise (the shader tests
// mode > 0.5), then three zeros that fill out the third vec4.
std::array<std::byte, kSkyUniformBytes> pack_sky(const SkyParams& p) {
  std::array<std::byte, kSkyUniformBytes> b{};
  detail::put_f32(b, 0,
                  {p.yaw, p.pitch, p.fov_x, p.aspect, p.wraps, p.v_scale, p.pitch_scale, p.v_offset,
                   p.spherical ? 1.0f : 0.0f, 0, 0, 0});
  return b;
}

SkyBackdrop::SkyBackdrop(const gpu::Device& device, gpu::TextureFormat format) {
  m_uniform_layout =
      detail::uniform_layout(device, "tavok-3d-sky-uniform-layout", gpu::ShaderStage::Fragment);
  m_tex_layout = detail::texture_sampler_layout(device, "tavok-3d-sky-tex-layout");
  const gpu::ShaderModule module = device.create_shader_module(
      {"tavok-3d-sky-shader", std::string(gpu::kFullScreenVertexStage) + kSkyFragment});
  m_pipeline_layout =
      device.create_pipeline_layout({"tavok-3d-sky-pl", {&m_uniform_layout, &m_tex_layout}});
  gpu::RenderPipelineDescriptor pd;
  pd.label = "tavok-3d-sky-pipeline";
  pd.layout = &m_pipeline_layout;
  pd.vertex = {&module, "vs", {}};
  // Declares the Depth32Float format so the pipeline fits a pass with that depth attachment, and
  // compares Always so no pixel fails the depth test.
  pd.depth_stencil =
      gpu::DepthStencilState{gpu::TextureFormat::Depth32Float, false, gpu::CompareFunction::Always};
  pd.fragment = gpu::FragmentState{&module, "fs", {gpu::ColorTargetState{format}}};
  m_pipeline = device.create_render_pipeline(pd);
  m_ubuf = device.create_buffer({"tavok-3d-sky-uniform", kSkyUniformBytes,
                                 gpu::BufferUsage::Uniform | gpu::BufferUsage::CopyDst});
  m_uniform_group = device.create_bind_group(
      {"tavok-3d-sky-uniform-bg", &m_uniform_layout, {{0, gpu::BufferBinding{&m_ubuf}}}});
  gpu::SamplerDescriptor sd;
  sd.label = "tavok-3d-sky-sampler";
  // Repeating u lets linear filtering blend across the image's left and right edges, where the
  // azimuth wraps.
  sd.address_mode_u = gpu::AddressMode::Repeat;
  sd.mag_filter = sd.min_filter = sd.mipmap_filter = gpu::FilterMode::Linear;
  m_sampler = device.create_sampler(sd);
}

// On failure the error is returned, and the previous image, if any, stays in use.
std::expected<void, std::string> SkyBackdrop::set_texture(const gpu::Device& device,
                                                          const gpu::Queue& queue,
                                                          std::uint32_t width, std::uint32_t height,
                                                          std::span<const std::uint8_t> rgba) {
  auto image = detail::make_sampled_image(device, queue, "tavok-3d-sky-tex", "tavok-3d-sky-tex-bg",
                                          m_tex_layout, m_sampler, width, height, rgba);
  if (!image)
    return std::unexpected(image.error());
  // The texture and view are held alongside the bind group that samples them.
  m_texture = image->texture;
  m_view = image->view;
  m_texture_group = image->bind_group;
  return {};
}

void SkyBackdrop::upload(const gpu::Queue& queue, const SkyParams& params) {
  queue.write_buffer(m_ubuf, 0, pack_sky(params));
}

void SkyBackdrop::draw(gpu::RenderPass& pass) const {
  // Until set_texture succeeds there is no image to sample, so nothing is drawn.
  if (!m_texture_group)
    return;
  pass.set_pipeline(m_pipeline);
  pass.set_bind_group(0, m_uniform_group);
  pass.set_bind_group(1, *m_texture_group);
  // Three vertices: the full-screen triangle of the shared vertex stage.
  pass.draw(3, 1);
}

} // namespace tavok_3d::sky
