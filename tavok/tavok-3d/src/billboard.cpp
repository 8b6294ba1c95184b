/*
 * Draws camera-facing textured quads. Each Billboard is packed by write_to into one per-instance
 * vertex record, and the uniform block carries view_proj and the camera's right and up axes. The
 * vertex shader turns each instance into six vertices (two triangles) that span size along those
 * axes. Fragments whose tinted alpha is below 0.5 are discarded and the rest are written opaque
 * with a depth test. draw does nothing until set_atlas has succeeded and set_billboards has been
 * given a non-empty list, and it needs upload to have filled the uniforms.
 */
#include <tavok_3d/billboard.h>

#include <tavok_3d/renderer.h>

#include "gpu_util.h"

#include <cmath>
#include <cstring>

namespace tavok_3d::billboard {
namespace {

// The corner q runs 0..1 and off = q − 0.5, so for q = (1, 1) the vertex lands at center +
// right·size.x/2 + up·size.y/2. The v coordinate is flipped so that the quad's top edge samples
// uv_min.y.
constexpr const char* kBillboardGlsl = R"GLSL(
layout(std140, binding = 0) uniform U { mat4 view_proj; vec4 right; vec4 up; } u;
#ifdef GPU_STAGE_VERTEX
layout(location = 0) in vec3 center;
layout(location = 1) in vec2 size;
layout(location = 2) in vec2 uv_min;
layout(location = 3) in vec2 uv_max;
layout(location = 4) in vec4 tint;
layout(location = 0) out vec2 v_uv;
layout(location = 1) out vec4 v_tint;
const vec2 CORNERS[6] = vec2[6](vec2(0, 0), vec2(1, 0), vec2(1, 1), vec2(0, 0), vec2(1, 1),
                                vec2(0, 1));
void vs() {
  vec2 q = CORNERS[gl_VertexID % 6];
  vec2 off = q - vec2(0.5);
  vec3 world = center + u.right.xyz * (off.x * size.x) + u.up.xyz * (off.y * size.y);
  gl_Position = u.view_proj * vec4(world, 1.0);
  // The top edge of the quad (q.y = 1) shows the top of the atlas region.
  v_uv = vec2(mix(uv_min.x, uv_max.x, q.x), mix(uv_min.y, uv_max.y, 1.0 - q.y));
  v_tint = tint;
}
#endif
#ifdef GPU_STAGE_FRAGMENT
layout(binding = 8) uniform sampler2D atlas;
layout(location = 0) in vec2 v_uv;
layout(location = 1) in vec4 v_tint;
layout(location = 0) out vec4 o_color;
void fs() {
  vec4 c = texture(atlas, v_uv) * v_tint;
  if (c.a < 0.5) discard;
  o_color = vec4(c.rgb, 1.0);
}
#endif
)GLSL";

// Zero when 1 / length is not a finite positive number.
glm::vec3 normalize_or_zero(glm::vec3 v) {
  // A zero vector gives sqrt 0 and an infinite inv, and NaN input gives a NaN inv. The check
  // rejects both cases, so (0, 0, 0) comes back as zero instead of NaN.
  const float inv = 1.0f / std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (!(std::isfinite(inv) && inv > 0.0f))
    return glm::vec3(0.0f);
  return v * inv;
}

} // namespace

void Billboard::write_to(std::vector<std::byte>& out) const {
  // Appends after any bytes already in out, so repeated calls build a packed instance array. The
  // offsets 0, 12, 20, 28 and 36 must match the attribute offsets in the pipeline's vertex layout.
  const std::size_t at = out.size();
  out.resize(at + kBillboardStride);
  std::byte* p = out.data() + at;
  std::memcpy(p, center.data(), 12);
  std::memcpy(p + 12, size.data(), 8);
  std::memcpy(p + 20, uv_min.data(), 8);
  std::memcpy(p + 28, uv_max.data(), 8);
  std::memcpy(p + 36, tint.data(), 16);
}

std::array<std::byte, 96> pack_billboard_uniforms(float aspect, const camera::Camera3d& cam) {
  std::array<std::byte, 96> b{};
  const glm::vec3 eye(cam.eye[0], cam.eye[1], cam.eye[2]);
  const glm::vec3 target(cam.target[0], cam.target[1], cam.target[2]);
  // right = forward × cam.up. If cam.up is parallel to the view direction, right becomes zero, up
  // becomes zero, and every quad collapses to its centre.
  const glm::vec3 forward = normalize_or_zero(target - eye);
  const glm::vec3 right =
      normalize_or_zero(glm::cross(forward, glm::vec3(cam.up[0], cam.up[1], cam.up[2])));
  // Recomputed from right and forward, so up is perpendicular to both even when cam.up is tilted.
  const glm::vec3 up = glm::cross(right, forward);
  // Byte offsets follow the std140 block U: the mat4 occupies 0..63, right starts at 64 and up at
  // 80, for 96 bytes in all. The w components are padding.
  detail::put_mat(b, 0, camera::view_proj(cam, aspect));
  detail::put_f32(b, 64, {right.x, right.y, right.z, 0});
  detail::put_f32(b, 80, {up.x, up.y, up.z, 0});
  return b;
}

Billboards::Billboards(const gpu::Device& device, gpu::TextureFormat format) {
  m_uniform_layout =
      detail::uniform_layout(device, "tavok-3d-bb-uniform-layout", gpu::ShaderStage::Vertex);
  m_tex_layout = detail::texture_sampler_layout(device, "tavok-3d-bb-tex-layout");
  const gpu::ShaderModule module =
      device.create_shader_module({"tavok-3d-bb-shader", kBillboardGlsl});
  m_pipeline_layout =
      device.create_pipeline_layout({"tavok-3d-bb-pl", {&m_uniform_layout, &m_tex_layout}});
  gpu::RenderPipelineDescriptor pd;
  pd.label = "tavok-3d-bb-pipeline";
  pd.layout = &m_pipeline_layout;
  pd.vertex = {&module,
               "vs",
               {gpu::VertexBufferLayout{kBillboardStride,
                                        gpu::VertexStepMode::Instance,
                                        {{gpu::VertexFormat::Float32x3, 0, 0},
                                         {gpu::VertexFormat::Float32x2, 12, 1},
                                         {gpu::VertexFormat::Float32x2, 20, 2},
                                         {gpu::VertexFormat::Float32x2, 28, 3},
                                         {gpu::VertexFormat::Float32x4, 36, 4}}}}};
  // Depth is tested with Less and written, so the pass needs a Depth32Float attachment, and nearer
  // billboards hide farther ones regardless of draw order.
  pd.depth_stencil =
      gpu::DepthStencilState{gpu::TextureFormat::Depth32Float, true, gpu::CompareFunction::Less};
  pd.fragment = gpu::FragmentState{&module, "fs", {gpu::ColorTargetState{format}}};
  m_pipeline = device.create_render_pipeline(pd);
  m_ubuf = device.create_buffer(
      {"tavok-3d-bb-uniform", 96, gpu::BufferUsage::Uniform | gpu::BufferUsage::CopyDst});
  m_uniform_group = device.create_bind_group(
      {"tavok-3d-bb-uniform-bg", &m_uniform_layout, {{0, gpu::BufferBinding{&m_ubuf}}}});
  gpu::SamplerDescriptor sd;
  sd.label = "tavok-3d-bb-sampler";
  sd.mag_filter = sd.min_filter = gpu::FilterMode::Linear;
  m_sampler = device.create_sampler(sd);
}

std::expected<void, std::string> Billboards::set_atlas(const gpu::Device& device,
                                                       const gpu::Queue& queue, std::uint32_t width,
                                                       std::uint32_t height,
                                                       std::span<const std::uint8_t> rgba) {
  auto image =
      detail::make_sampled_image(device, queue, "tavok-3d-bb-atlas", "tavok-3d-bb-atlas-bg",
                                 m_tex_layout, m_sampler, width, height, rgba);
  // On failure the members are left untouched, so the previous atlas keeps drawing.
  if (!image)
    return std::unexpected(image.error());
  m_atlas = image->texture;
  m_atlas_view = image->view;
  m_atlas_group = image->bind_group;
  return {};
}

void Billboards::set_billboards(const gpu::Device& device, std::span<const Billboard> billboards) {
  // An empty list drops the instance buffer, and draw then returns early.
  m_count = static_cast<std::uint32_t>(billboards.size());
  if (billboards.empty()) {
    m_instances = {};
    return;
  }
  std::vector<std::byte> bytes;
  bytes.reserve(billboards.size() * kBillboardStride);
  for (const Billboard& b : billboards)
    b.write_to(bytes);
  m_instances = renderer::create_buffer_init(device, "tavok-3d-bb-instances",
                                             gpu::BufferUsage::Vertex, bytes);
}

void Billboards::upload(const gpu::Queue& queue, float aspect, const camera::Camera3d& camera) {
  queue.write_buffer(m_ubuf, 0, pack_billboard_uniforms(aspect, camera));
}

void Billboards::draw(gpu::RenderPass& pass) const {
  if (!m_atlas_group || !m_instances || m_count == 0)
    return;
  pass.set_pipeline(m_pipeline);
  pass.set_bind_group(0, m_uniform_group);
  pass.set_bind_group(1, *m_atlas_group);
  pass.set_vertex_buffer(0, m_instances);
  // Six vertices per instance, with the buffer stepped per instance so all six read the same
  // record.
  pass.draw(6, m_count);
}

} // namespace tavok_3d::billboard
