// Coloured 3D line segments with alpha blending, faded towards the far plane; they test the
// scene's depth without writing it.
#pragma once

#include <platform/gpu/gpu.h>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace tavok_3d::lines {

namespace gpu = platform::gpu;

// Vertices 2k and 2k + 1 form segment k; a trailing odd vertex draws nothing.
struct LineVertex {
  std::array<float, 3> position{};
  std::array<float, 4> color{}; // alpha is opacity
};
inline constexpr std::size_t kLineVertexStride = 28;

class Lines3d {
public:
  Lines3d(const gpu::Device& device, gpu::TextureFormat format);
  void set_lines(const gpu::Device& device, std::span<const LineVertex> vertices);
  void upload(const gpu::Queue& queue, const std::array<float, 16>& view_proj);
  void draw(gpu::RenderPass& pass) const;
  std::uint32_t count() const { return m_count; }
  bool has_buffer() const { return static_cast<bool>(m_vbuf); }

private:
  gpu::RenderPipeline m_pipeline;
  gpu::Buffer m_ubuf, m_vbuf;
  gpu::BindGroupLayout m_layout;
  gpu::BindGroup m_bind_group;
  gpu::PipelineLayout m_pipeline_layout;
  std::uint32_t m_count = 0;
};

} // namespace tavok_3d::lines
