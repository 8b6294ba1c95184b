/*
 * Draws an indexed mesh with faceted, per-pixel point lighting. Renderer3d builds a pipeline, a
 * uniform buffer sized for the packed block, and vertex and index buffers from a mesh, a unit cube
 * by default. upload packs camera, model, ambient and lights through pack_mesh_uniforms; draw
 * records an indexed draw into a caller's pass; render does both inside a pass of its own over a
 * depth target. create_buffer_init creates a buffer and fills it through the device's queue, and
 * other modules use it for their buffers too.
 */
#include <tavok_3d/renderer.h>

#include "gpu_util.h"

#include <algorithm>

namespace tavok_3d::renderer {
namespace {

// The normal comes from screen derivatives of world position and is flipped toward the eye; a
// degenerate derivative falls back to ambient only. Each light adds Lambert times a squared
// falloff, for example range 10 at distance 5 gives a = 0.5 and a factor of 0.25.
constexpr const char* kMeshGlsl = R"GLSL(
layout(std140, binding = 0) uniform Uniforms {
  mat4 view_proj;
  mat4 model;
  vec4 eye_n;    // eye, number of lights
  vec4 ambient;
  vec4 lpos[8];  // position, range
  vec4 lcol[8];
} u;

#ifdef GPU_STAGE_VERTEX
layout(location = 0) in vec3 pos;
layout(location = 1) in vec3 color;
layout(location = 0) out vec3 v_color;
layout(location = 1) out vec3 v_world;
void vs() {
  vec3 world = (u.model * vec4(pos, 1.0)).xyz;
  gl_Position = u.view_proj * vec4(world, 1.0);
  v_color = color;
  v_world = world;
}
#endif

#ifdef GPU_STAGE_FRAGMENT
layout(location = 0) in vec3 v_color;
layout(location = 1) in vec3 v_world;
layout(location = 0) out vec4 o_color;
void fs() {
  // Faceted: the normal of the triangle from screen-space derivatives, turned to the eye.
  vec3 n = cross(dFdx(v_world), dFdy(v_world));
  if (length(n) < 1e-8) { o_color = vec4(v_color * u.ambient.rgb, 1.0); return; }
  n = normalize(n);
  if (dot(n, u.eye_n.xyz - v_world) < 0.0) n = -n;
  vec3 lit = u.ambient.rgb;
  int count = int(u.eye_n.w);
  for (int i = 0; i < count; ++i) {
    vec3 d = u.lpos[i].xyz - v_world;
    float dist = length(d);
    float a = clamp(1.0 - dist / max(u.lpos[i].w, 1e-3), 0.0, 1.0);
    lit += u.lcol[i].rgb * max(dot(n, d / max(dist, 1e-4)), 0.0) * a * a;
  }
  o_color = vec4(v_color * lit, 1.0);
}
#endif
)GLSL";

} // namespace

gpu::Buffer create_buffer_init(const gpu::Device& device, const std::string& label,
                               std::uint32_t usage, std::span<const std::byte> bytes) {
  // CopyDst is added to the caller's usage so the following write_buffer is allowed. Callers here
  // skip empty spans rather than create zero-sized buffers.
  gpu::Buffer b = device.create_buffer({label, bytes.size(), usage | gpu::BufferUsage::CopyDst});
  detail::queue_of(device).write_buffer(b, 0, bytes);
  return b;
}

std::array<std::byte, kMeshUniformBytes>
pack_mesh_uniforms(const glm::mat4& view_proj, const glm::mat4& model, std::array<float, 3> eye,
                   std::array<float, 3> ambient, std::span<const PointLight> lights) {
  // The block is zero-filled: view_proj at 0, model at 64, eye and count at 128, ambient at 144,
  // and positions at 160 and colors at 288, each 16 bytes per light to match the shader's arrays
  // of 8.
  std::array<std::byte, kMeshUniformBytes> b{};
  // Lights past the cap are dropped. The count travels as a float in eye_n.w, and the shader
  // converts it back with int().
  const std::size_t n = std::min(lights.size(), kMaxMeshLights);
  detail::put_mat(b, 0, view_proj);
  detail::put_mat(b, 64, model);
  detail::put_f32(b, 128, {eye[0], eye[1], eye[2], static_cast<float>(n)});
  detail::put_f32(b, 144, {ambient[0], ambient[1], ambient[2], 0});
  for (std::size_t i = 0; i < kMaxMeshLights; ++i) {
    if (i < n) {
      const PointLight& l = lights[i];
      detail::put_f32(b, 160 + 16 * i, {l.pos[0], l.pos[1], l.pos[2], l.range});
      detail::put_f32(b, 288 + 16 * i, {l.color[0], l.color[1], l.color[2], 0});
    } else {
      // Unused slots get a zero position with range 1 and stay zero in color; the shader's loop
      // stops at the count before reaching them.
      detail::put_f32(b, 160 + 16 * i, {0, 0, 0, 1});
    }
  }
  return b;
}

Renderer3d::Renderer3d(const gpu::Device& device, gpu::TextureFormat format)
    : Renderer3d(device, format, mesh::cube().vertices, mesh::cube().indices) {}

Renderer3d::Renderer3d(const gpu::Device& device, gpu::TextureFormat format,
                       std::span<const mesh::Vertex3d> vertices,
                       std::span<const std::uint16_t> indices) {
  const gpu::ShaderModule module = device.create_shader_module({"tavok-3d-shader", kMeshGlsl});
  m_layout = detail::uniform_layout(device, "tavok-3d-bgl",
                                    gpu::ShaderStage::Vertex | gpu::ShaderStage::Fragment);
  m_pipeline_layout = device.create_pipeline_layout({"tavok-3d-pl", {&m_layout}});
  gpu::RenderPipelineDescriptor pd;
  pd.label = "tavok-3d-pipeline";
  pd.layout = &m_pipeline_layout;
  pd.vertex = {&module,
               "vs",
               {gpu::VertexBufferLayout{
                   mesh::kVertexStride,
                   gpu::VertexStepMode::Vertex,
                   {{gpu::VertexFormat::Float32x3, 0, 0}, {gpu::VertexFormat::Float32x3, 12, 1}}}}};
  // Depth is written and tested with Less, which requires a Depth32Float depth attachment in the
  // pass.
  pd.depth_stencil =
      gpu::DepthStencilState{gpu::TextureFormat::Depth32Float, true, gpu::CompareFunction::Less};
  pd.fragment = gpu::FragmentState{&module, "fs", {gpu::ColorTargetState{format}}};
  m_pipeline = device.create_render_pipeline(pd);
  m_ubuf = device.create_buffer(
      {"tavok-3d-ubuf", kMeshUniformBytes, gpu::BufferUsage::Uniform | gpu::BufferUsage::CopyDst});
  m_bind_group =
      device.create_bind_group({"tavok-3d-bg", &m_layout, {{0, gpu::BufferBinding{&m_ubuf}}}});
  set_geometry(device, vertices, indices);
}

// Serializes the vertices with write_to and uploads the indices as raw uint16 bytes. Each call
// creates new buffers, and only vertices 0 to 65535 can be addressed.
void Renderer3d::set_geometry(const gpu::Device& device, std::span<const mesh::Vertex3d> vertices,
                              std::span<const std::uint16_t> indices) {
  // A buffer cannot be empty: an empty mesh holds no buffers and draws nothing.
  if (vertices.empty() || indices.empty()) {
    m_vbuf = {};
    m_ibuf = {};
    m_index_count = 0;
    return;
  }
  std::vector<std::byte> bytes;
  bytes.reserve(vertices.size() * mesh::kVertexStride);
  for (const mesh::Vertex3d& v : vertices)
    v.write_to(bytes);
  m_vbuf = create_buffer_init(device, "tavok-3d-vbuf", gpu::BufferUsage::Vertex, bytes);
  m_ibuf =
      create_buffer_init(device, "tavok-3d-ibuf", gpu::BufferUsage::Index, std::as_bytes(indices));
  m_index_count = static_cast<std::uint32_t>(indices.size());
}

// Uses the model, ambient and lights values current at the time of the call.
void Renderer3d::upload(const gpu::Queue& queue, float aspect, const camera::Camera3d& camera) {
  queue.write_buffer(
      m_ubuf, 0,
      pack_mesh_uniforms(camera::view_proj(camera, aspect), model, camera.eye, ambient, lights));
}

void Renderer3d::draw(gpu::RenderPass& pass) const {
  // An empty geometry leaves no buffers, so nothing is drawn.
  if (m_index_count == 0)
    return;
  pass.set_pipeline(m_pipeline);
  pass.set_bind_group(0, m_bind_group);
  pass.set_vertex_buffer(0, m_vbuf);
  pass.set_index_buffer(m_ibuf, gpu::IndexFormat::Uint16);
  pass.draw_indexed(m_index_count, 1, 0, 0, 0);
}

void Renderer3d::render(const gpu::Device& device, const gpu::Queue& queue,
                        gpu::CommandEncoder& encoder, const gpu::TextureView& target,
                        std::uint32_t width, std::uint32_t height, const camera::Camera3d& camera) {
  // A zero size returns early, avoiding a division by zero in the aspect ratio and a zero-sized
  // depth target.
  if (width == 0 || height == 0)
    return;
  upload(queue, static_cast<float>(width) / static_cast<float>(height), camera);
  // m_depth is dereferenced on the next line after ensure_depth has run for this width and height.
  scene::ensure_depth(m_depth, device, width, height);
  gpu::RenderPass pass = scene::begin_pass_over(encoder, "tavok-3d-pass", target, *m_depth);
  draw(pass);
  pass.end();
}

} // namespace tavok_3d::renderer
