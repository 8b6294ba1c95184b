// Camera-facing textured rectangles from an atlas, in one instanced draw, with cut-out
// transparency: texels under half opacity are dropped, the rest drawn opaque with depth.
#pragma once

#include <tavok_3d/camera.h>

#include <platform/gpu/gpu.h>

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tavok_3d::billboard {

namespace gpu = platform::gpu;

struct Billboard {
  std::array<float, 3> center{}; // world
  std::array<float, 2> size{};   // world units
  std::array<float, 2> uv_min{}; // top-left of the atlas region
  std::array<float, 2> uv_max{}; // bottom-right
  std::array<float, 4> tint{1, 1, 1, 1};

  // Appends the 52 bytes of the instance layout.
  void write_to(std::vector<std::byte>& out) const;
};
inline constexpr std::size_t kBillboardStride = 52;

// The 96-byte block: view-projection, then the camera's right and up vectors (zero when the
// view direction is parallel to the camera's up).
std::array<std::byte, 96> pack_billboard_uniforms(float aspect, const camera::Camera3d& camera);

class Billboards {
public:
  Billboards(const gpu::Device& device, gpu::TextureFormat format);
  [[nodiscard]] std::expected<void, std::string>
  set_atlas(const gpu::Device& device, const gpu::Queue& queue, std::uint32_t width,
            std::uint32_t height, std::span<const std::uint8_t> rgba);
  void set_billboards(const gpu::Device& device, std::span<const Billboard> billboards);
  void upload(const gpu::Queue& queue, float aspect, const camera::Camera3d& camera);
  void draw(gpu::RenderPass& pass) const;
  std::uint32_t count() const { return m_count; }

private:
  gpu::RenderPipeline m_pipeline;
  gpu::Buffer m_ubuf, m_instances;
  gpu::BindGroupLayout m_uniform_layout, m_tex_layout;
  gpu::BindGroup m_uniform_group;
  gpu::PipelineLayout m_pipeline_layout;
  gpu::Sampler m_sampler;
  gpu::Texture m_atlas;
  gpu::TextureView m_atlas_view;
  std::optional<gpu::BindGroup> m_atlas_group;
  std::uint32_t m_count = 0;
};

} // namespace tavok_3d::billboard
