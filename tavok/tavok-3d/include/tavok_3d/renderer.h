// The lit-mesh renderer: one indexed triangle mesh of coloured vertices with faceted lighting
// (ambient plus up to 8 point lights), in a pass of its own or inside another's.
#pragma once

#include <tavok_3d/camera.h>
#include <tavok_3d/depth_buffer.h>
#include <tavok_3d/mesh.h>
#include <tavok_3d/voxel_renderer.h>

#include <platform/gpu/gpu.h>

#include <glm/mat4x4.hpp>

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tavok_3d::renderer {

namespace gpu = platform::gpu;
using voxel_renderer::PointLight;

inline constexpr std::size_t kMaxMeshLights = 8;
inline constexpr std::size_t kMeshUniformBytes = 416;

// A buffer holding `bytes` (at least one). The GPU layer has no mapping at creation: the bytes
// go through the device's queue and are in place for the next submit.
gpu::Buffer create_buffer_init(const gpu::Device& device, const std::string& label,
                               std::uint32_t usage, std::span<const std::byte> bytes);

std::array<std::byte, kMeshUniformBytes>
pack_mesh_uniforms(const glm::mat4& view_proj, const glm::mat4& model, std::array<float, 3> eye,
                   std::array<float, 3> ambient, std::span<const PointLight> lights);

class Renderer3d {
public:
  // The colour cube.
  Renderer3d(const gpu::Device& device, gpu::TextureFormat format);
  // An empty mesh draws nothing.
  Renderer3d(const gpu::Device& device, gpu::TextureFormat format,
             std::span<const mesh::Vertex3d> vertices, std::span<const std::uint16_t> indices);

  void set_geometry(const gpu::Device& device, std::span<const mesh::Vertex3d> vertices,
                    std::span<const std::uint16_t> indices);
  void upload(const gpu::Queue& queue, float aspect, const camera::Camera3d& camera);
  // Inside a pass with a colour attachment of this format and a Depth32Float depth attachment.
  void draw(gpu::RenderPass& pass) const;
  void render(const gpu::Device& device, const gpu::Queue& queue, gpu::CommandEncoder& encoder,
              const gpu::TextureView& target, std::uint32_t width, std::uint32_t height,
              const camera::Camera3d& camera);

  glm::mat4 model{1.0f};
  std::vector<PointLight> lights; // the first 8 are used; area_radius is ignored
  std::array<float, 3> ambient{1, 1, 1};

  std::uint32_t index_count() const { return m_index_count; }
  const std::optional<scene::DepthBuffer>& depth_buffer() const { return m_depth; }

private:
  gpu::Buffer m_vbuf, m_ibuf, m_ubuf;
  std::uint32_t m_index_count = 0;
  gpu::BindGroupLayout m_layout;
  gpu::BindGroup m_bind_group;
  gpu::PipelineLayout m_pipeline_layout;
  gpu::RenderPipeline m_pipeline;
  std::optional<scene::DepthBuffer> m_depth;
};

} // namespace tavok_3d::renderer
