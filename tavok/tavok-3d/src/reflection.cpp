/*
 * Draws a planar reflective surface. ReflectionPlane::mirror gives the matrix that reflects points
 * across the plane n·x + d = 0. PlanarReflection owns a color and depth target pair that
 * reflection_pass opens for the caller to render into. draw_surface then draws a quad that samples
 * this texture at each fragment's screen position, with ripple distortion, and blends it with a
 * tint using a Fresnel term. The order is prepare, reflection_pass, set_surface_quad,
 * upload_surface, then draw_surface; pack_surface lays out the shader's std140 uniform block.
 */
#include <tavok_3d/reflection.h>

#include <tavok_3d/renderer.h>

#include "gpu_util.h"

#include <cmath>

namespace tavok_3d::reflection {
namespace {

// Amount is base_reflect plus the Fresnel term times reflectivity. Looking straight along the
// normal gives f = 0 and amount = base_reflect; at a grazing angle f = 1 and amount = base_reflect
// + reflectivity, clamped to 1. Ripple offsets the screen uv by sines of world x and z and time,
// clamped to the texture edge.
constexpr const char* kSurfaceGlsl = R"GLSL(
layout(std140, binding = 0) uniform U {
  mat4 view_proj;
  vec4 eye_time;
  vec4 plane;
  vec4 params;   // ripple strength, ripple scale, fresnel power, reflectivity
  vec4 tint;
  vec4 screen;   // width, height, base reflect
} u;
#ifdef GPU_STAGE_VERTEX
layout(location = 0) in vec3 pos;
layout(location = 0) out vec3 v_world;
void vs() { gl_Position = u.view_proj * vec4(pos, 1.0); v_world = pos; }
#endif
#ifdef GPU_STAGE_FRAGMENT
layout(binding = 8) uniform sampler2D reflection_tex;
layout(location = 0) in vec3 v_world;
layout(location = 0) out vec4 o_color;
void fs() {
  vec2 suv = gl_FragCoord.xy / u.screen.xy;
  float t = u.eye_time.w, sc = u.params.y;
  vec2 ripple = vec2(sin(v_world.x * sc + t) + cos(v_world.z * sc * 1.3 - t * 0.7),
                     cos(v_world.z * sc + t * 1.1) + sin(v_world.x * sc * 0.9 + t)) * u.params.x;
  suv = clamp(suv + ripple, 0.0, 1.0);
  vec3 reflected = texture(reflection_tex, suv).rgb;
  vec3 n = normalize(u.plane.xyz);
  vec3 view_dir = normalize(u.eye_time.xyz - v_world);
  // More reflection at grazing angles.
  float f = pow(1.0 - clamp(dot(view_dir, n), 0.0, 1.0), u.params.z);
  float amount = clamp(u.screen.z + f * u.params.w, 0.0, 1.0);
  o_color = vec4(mix(u.tint.rgb, reflected, amount), 1.0);
}
#endif
)GLSL";

struct UnitPlane {
  glm::vec3 n;
  float d;
};

// Divides both normal and d by the normal's length, so (0, 2, 0) with d = -4 becomes (0, 1, 0)
// with d = -2, the plane y = 2. A zero or non-finite length gives a zero normal.
UnitPlane unit(const ReflectionPlane& p) {
  const glm::vec3 n(p.normal[0], p.normal[1], p.normal[2]);
  const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  const glm::vec3 nn = (std::isfinite(len) && len > 0.0f) ? n / len : glm::vec3(0.0f);
  return {nn, p.d / std::max(len, 1e-8f)};
}

} // namespace

// Builds I - 2nnᵀ with translation -2dn, indexed column first as glm stores it. For n = (0, 1, 0)
// and d = -2 this maps y to 4 - y, so a point at y = 3 lands at y = 1. A zero normal yields the
// identity.
glm::mat4 ReflectionPlane::mirror() const {
  const auto [n, d] = unit(*this);
  glm::mat4 m(1.0f);
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r)
      m[c][r] = (c == r ? 1.0f : 0.0f) - 2.0f * n[c] * n[r];
  for (int r = 0; r < 3; ++r)
    m[3][r] = -2.0f * d * n[r];
  return m;
}

std::array<std::byte, kSurfaceUniformBytes>
pack_surface(const glm::mat4& view_proj, const ReflectionPlane& plane, std::array<float, 3> eye,
             const SurfaceStyle& s, std::uint32_t width, std::uint32_t height, float time) {
  // The block is zero-filled: the mat4 takes bytes 0 to 63, followed by vec4s at 64, 80, 96, 112
  // and 128 in the shader's member order; the last float is padding.
  std::array<std::byte, kSurfaceUniformBytes> b{};
  const auto [n, d] = unit(plane);
  detail::put_mat(b, 0, view_proj);
  detail::put_f32(b, 64, {eye[0], eye[1], eye[2], time});
  // The shader receives the normalized plane.
  detail::put_f32(b, 80, {n.x, n.y, n.z, d});
  detail::put_f32(b, 96, {s.ripple_strength, s.ripple_scale, s.fresnel_power, s.reflectivity});
  detail::put_f32(b, 112, {s.tint[0], s.tint[1], s.tint[2], s.tint[3]});
  detail::put_f32(b, 128,
                  {static_cast<float>(width), static_cast<float>(height), s.base_reflect, 0});
  return b;
}

PlanarReflection::PlanarReflection(const gpu::Device& device, gpu::TextureFormat format) {
  m_tex_layout = detail::texture_sampler_layout(device, "tavok-3d-refl-tex-layout");
  m_uniform_layout = detail::uniform_layout(device, "tavok-3d-refl-uniform-layout",
                                            gpu::ShaderStage::Vertex | gpu::ShaderStage::Fragment);
  gpu::SamplerDescriptor sd;
  sd.label = "tavok-3d-refl-sampler";
  sd.mag_filter = sd.min_filter = sd.mipmap_filter = gpu::FilterMode::Linear;
  m_sampler = device.create_sampler(sd);
  const gpu::ShaderModule module =
      device.create_shader_module({"tavok-3d-refl-surface-shader", kSurfaceGlsl});
  // Group 0 holds the uniforms read by both stages, and group 1 holds the reflection texture and
  // sampler.
  m_pipeline_layout = device.create_pipeline_layout(
      {"tavok-3d-refl-surface-pl", {&m_uniform_layout, &m_tex_layout}});
  gpu::RenderPipelineDescriptor pd;
  pd.label = "tavok-3d-refl-surface-pipeline";
  pd.layout = &m_pipeline_layout;
  // The quad buffer holds positions only, 12 bytes per vertex.
  pd.vertex = {&module,
               "vs",
               {gpu::VertexBufferLayout{
                   12, gpu::VertexStepMode::Vertex, {{gpu::VertexFormat::Float32x3, 0, 0}}}}};
  pd.depth_stencil =
      gpu::DepthStencilState{gpu::TextureFormat::Depth32Float, true, gpu::CompareFunction::Less};
  pd.fragment = gpu::FragmentState{&module, "fs", {gpu::ColorTargetState{format}}};
  m_pipeline = device.create_render_pipeline(pd);
  m_ubuf = device.create_buffer({"tavok-3d-refl-surface-uniform", kSurfaceUniformBytes,
                                 gpu::BufferUsage::Uniform | gpu::BufferUsage::CopyDst});
  m_uniform_group = device.create_bind_group(
      {"tavok-3d-refl-surface-uniform-bg", &m_uniform_layout, {{0, gpu::BufferBinding{&m_ubuf}}}});
}

void PlanarReflection::prepare(const gpu::Device& device, std::uint32_t width,
                               std::uint32_t height) {
  if (width == 0 || height == 0)
    return;
  // A zero size or an unchanged size keeps the current targets.
  if (m_targets && m_targets->width == width && m_targets->height == height)
    return;
  Targets t;
  t.color = device.create_texture(
      {"tavok-3d-refl-color",
       {width, height, 1},
       1,
       1,
       gpu::TextureDimension::D2,
       gpu::TextureFormat::Rgba8Unorm,
       gpu::TextureUsage::TextureBinding | gpu::TextureUsage::RenderAttachment});
  t.color_view = t.color.create_view();
  t.depth = device.create_texture({"tavok-3d-refl-depth",
                                   {width, height, 1},
                                   1,
                                   1,
                                   gpu::TextureDimension::D2,
                                   gpu::TextureFormat::Depth32Float,
                                   gpu::TextureUsage::RenderAttachment});
  t.depth_view = t.depth.create_view();
  // The bind group references this pair's color view, so it is stored with the targets and
  // replaced together with them.
  t.bind_group = device.create_bind_group(
      {"tavok-3d-refl-tex-bg", &m_tex_layout, {{0, &t.color_view}, {1, &m_sampler}}});
  t.width = width;
  t.height = height;
  m_targets = std::move(t);
}

std::expected<gpu::RenderPass, std::string>
PlanarReflection::reflection_pass(gpu::CommandEncoder& encoder, gpu::Color clear) const {
  if (!m_targets)
    return std::unexpected(std::string("PlanarReflection::reflection_pass sin prepare()"));
  gpu::RenderPassDescriptor rp;
  rp.label = "tavok-3d-refl-pass";
  rp.color_attachments.push_back(
      {&m_targets->color_view, nullptr, gpu::LoadOp::Clear, gpu::StoreOp::Store, clear});
  rp.depth_stencil_attachment = gpu::RenderPassDepthStencilAttachment{
      &m_targets->depth_view, gpu::LoadOp::Clear, gpu::StoreOp::Store, 1.0f, false};
  return encoder.begin_render_pass(rp);
}

void PlanarReflection::set_surface_quad(const gpu::Device& device,
                                        const std::array<std::array<float, 3>, 4>& c) {
  std::array<float, 18> v{};
  // Splits the quad into triangles (0, 1, 2) and (0, 2, 3), so the corners must go around the quad
  // in order.
  const int order[6] = {0, 1, 2, 0, 2, 3};
  for (int i = 0; i < 6; ++i)
    for (int k = 0; k < 3; ++k)
      v[static_cast<std::size_t>(i * 3 + k)] = c[static_cast<std::size_t>(order[i])][k];
  // Each call uploads a new 72-byte buffer holding 6 vertices of 3 floats.
  m_quad = renderer::create_buffer_init(device, "tavok-3d-refl-surface-quad",
                                        gpu::BufferUsage::Vertex, std::as_bytes(std::span(v)));
}

void PlanarReflection::upload_surface(const gpu::Queue& queue, const glm::mat4& view_proj,
                                      const ReflectionPlane& plane, std::array<float, 3> eye,
                                      const SurfaceStyle& style, std::uint32_t width,
                                      std::uint32_t height, float time) {
  // width and height divide gl_FragCoord in the shader, so they must match the target the surface
  // is drawn into, or the reflection lookup is misaligned.
  queue.write_buffer(m_ubuf, 0, pack_surface(view_proj, plane, eye, style, width, height, time));
}

void PlanarReflection::draw_surface(gpu::RenderPass& pass) const {
  // Draws nothing until prepare has created targets and set_surface_quad has given a quad.
  if (!m_targets || !m_quad)
    return;
  pass.set_pipeline(m_pipeline);
  pass.set_bind_group(0, m_uniform_group);
  pass.set_bind_group(1, m_targets->bind_group);
  pass.set_vertex_buffer(0, m_quad);
  pass.draw(6, 1);
}

} // namespace tavok_3d::reflection
