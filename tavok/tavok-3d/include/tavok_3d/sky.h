// A sky image behind a 3D scene: a cylindrical panorama that scrolls with yaw and pitch, or an
// equirectangular one sampled along an orbit camera's rays. It passes every depth test and
// writes no depth, so it is drawn first in its pass.
#pragma once

#include <platform/gpu/gpu.h>

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>

namespace tavok_3d::sky {

namespace gpu = platform::gpu;

struct SkyParams {
  float yaw = 0, pitch = 0; // radians
  float fov_x = 1.0f;       // horizontal field of view, radians
  float aspect = 1.0f;      // viewport width / height
  float wraps = 1.0f;       // image repeats around the circle (cylindrical)
  float v_scale = 1.0f, pitch_scale = 0.0f, v_offset = 0.0f;
  bool spherical = false;
};

inline constexpr std::size_t kSkyUniformBytes = 48;
std::array<std::byte, kSkyUniformBytes> pack_sky(const SkyParams& params);

class SkyBackdrop {
public:
  SkyBackdrop(const gpu::Device& device, gpu::TextureFormat format);
  // Fails with "RGBA8 w*h*4 esperado" when the bytes do not match; the previous image stays.
  [[nodiscard]] std::expected<void, std::string>
  set_texture(const gpu::Device& device, const gpu::Queue& queue, std::uint32_t width,
              std::uint32_t height, std::span<const std::uint8_t> rgba);
  void upload(const gpu::Queue& queue, const SkyParams& params);
  // Nothing without an image.
  void draw(gpu::RenderPass& pass) const;
  bool has_image() const { return m_texture_group.has_value(); }

private:
  gpu::RenderPipeline m_pipeline;
  gpu::Buffer m_ubuf;
  gpu::BindGroupLayout m_uniform_layout, m_tex_layout;
  gpu::BindGroup m_uniform_group;
  gpu::PipelineLayout m_pipeline_layout;
  gpu::Sampler m_sampler;
  gpu::Texture m_texture;
  gpu::TextureView m_view;
  std::optional<gpu::BindGroup> m_texture_group;
};

} // namespace tavok_3d::sky
