/*
 * Draws colored 3D line segments whose alpha fades with depth. The constructor builds one pipeline
 * from a single GLSL source holding both stages, plus a 64-byte uniform buffer and its bind group.
 * set_lines replaces the vertex buffer, upload writes the view-projection matrix, and draw records
 * a line-list draw into a render pass the caller already opened. Each frame, call set_lines and
 * upload before draw so the pass sees current data; draw skips until a buffer with at least two
 * vertices exists.
 */
#include <tavok_3d/lines.h>

#include <tavok_3d/renderer.h>

#include "gpu_util.h"

#include <cstring>

namespace tavok_3d::lines {
namespace {

constexpr const char* kLinesGlsl = R"GLSL(
layout(std140, binding = 0) uniform U { mat4 view_proj; } u;
#ifdef GPU_STAGE_VERTEX
layout(location = 0) in vec3 pos;
layout(location = 1) in vec4 color;
layout(location = 0) out vec4 v_color;
layout(location = 1) out float v_ndc_z;
void vs() {
  vec4 clip = u.view_proj * vec4(pos, 1.0);
  gl_Position = clip;
  v_color = color;
  v_ndc_z = clip.z / max(clip.w, 1e-6);
}
#endif
#ifdef GPU_STAGE_FRAGMENT
layout(location = 0) in vec4 v_color;
layout(location = 1) in float v_ndc_z;
layout(location = 0) out vec4 o_color;
void fs() {
  // Full opacity at the near plane, 55 % at the far plane.
  o_color = vec4(v_color.rgb, v_color.a * mix(1.0, 0.55, clamp(v_ndc_z, 0.0, 1.0)));
}
#endif
)GLSL";

} // namespace

Lines3d::Lines3d(const gpu::Device& device, gpu::TextureFormat format) {
  m_layout = detail::uniform_layout(device, "tavok-3d-lines-uniform-layout",
                                    gpu::ShaderStage::Vertex | gpu::ShaderStage::Fragment);
  const gpu::ShaderModule module =
      device.create_shader_module({"tavok-3d-lines-shader", kLinesGlsl});
  m_pipeline_layout = device.create_pipeline_layout({"tavok-3d-lines-pl", {&m_layout}});
  gpu::RenderPipelineDescriptor pd;
  pd.label = "tavok-3d-lines-pipeline";
  pd.layout = &m_pipeline_layout;
  // Position is Float32x3 at offset 0 (location 0) and color is Float32x4 at offset 12 (location
  // 1), the same offsets set_lines writes.
  pd.vertex = {&module,
               "vs",
               {gpu::VertexBufferLayout{
                   kLineVertexStride,
                   gpu::VertexStepMode::Vertex,
                   {{gpu::VertexFormat::Float32x3, 0, 0}, {gpu::VertexFormat::Float32x4, 12, 1}}}}};
  pd.primitive.topology = gpu::PrimitiveTopology::LineList;
  // Lines are depth-tested with LessEqual but do not write depth, so they are hidden behind nearer
  // surfaces without hiding each other.
  pd.depth_stencil = gpu::DepthStencilState{gpu::TextureFormat::Depth32Float, false,
                                            gpu::CompareFunction::LessEqual};
  pd.fragment = gpu::FragmentState{
      &module, "fs", {gpu::ColorTargetState{format, gpu::BlendState::alpha_blending()}}};
  m_pipeline = device.create_render_pipeline(pd);
  // 64 bytes is exactly one mat4 of 16 floats, the only value upload writes.
  m_ubuf = device.create_buffer(
      {"tavok-3d-lines-uniform", 64, gpu::BufferUsage::Uniform | gpu::BufferUsage::CopyDst});
  m_bind_group = device.create_bind_group(
      {"tavok-3d-lines-uniform-bg", &m_layout, {{0, gpu::BufferBinding{&m_ubuf}}}});
}

// Repacks each vertex into a flat byte array, 12 position bytes then 16 color bytes per stride,
// and uploads it as a new buffer on every call.
void Lines3d::set_lines(const gpu::Device& device, std::span<const LineVertex> vertices) {
  if (vertices.empty()) {
    m_count = 0;
    // An empty span releases the old buffer and does not create a zero-sized one, so draw then
    // returns early.
    m_vbuf = {};
    return;
  }
  std::vector<std::byte> bytes(vertices.size() * kLineVertexStride);
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    std::memcpy(bytes.data() + i * kLineVertexStride, vertices[i].position.data(), 12);
    std::memcpy(bytes.data() + i * kLineVertexStride + 12, vertices[i].color.data(), 16);
  }
  m_vbuf =
      renderer::create_buffer_init(device, "tavok-3d-lines-vbuf", gpu::BufferUsage::Vertex, bytes);
  m_count = static_cast<std::uint32_t>(vertices.size());
}

void Lines3d::upload(const gpu::Queue& queue, const std::array<float, 16>& view_proj) {
  queue.write_buffer(m_ubuf, 0, std::as_bytes(std::span(view_proj)));
}

void Lines3d::draw(gpu::RenderPass& pass) const {
  // A line list needs two vertices per segment, so fewer than two draws nothing. With an odd
  // count, the last vertex is left unpaired.
  if (!m_vbuf || m_count < 2)
    return;
  pass.set_pipeline(m_pipeline);
  pass.set_bind_group(0, m_bind_group);
  pass.set_vertex_buffer(0, m_vbuf);
  pass.draw(m_count, 1);
}

} // namespace tavok_3d::lines
