// Supersampling and bloom: the scene is drawn into a larger off-screen target, a bright pass
// gathers what exceeds a threshold into a half-size bloom target, and a composite writes the
// filtered-down scene plus the bloom onto the output.
#pragma once

#include <tavok_3d/scene.h>

#include <platform/gpu/gpu.h>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>

namespace tavok_3d::postfx {

namespace gpu = platform::gpu;

struct PostFxConfig {
  std::uint32_t supersample = 2; // scene target per output pixel on each axis; 0 counts as 1
  float intensity = 0.85f;       // bloom weight in the composite
  float threshold = 0.62f;       // luminance where blooming starts
  float knee = 0.38f;            // soft transition above the threshold; at least 1e-4
  float radius = 2.5f;           // bright-pass tap spacing in scene texels
};

using Size = std::pair<std::uint32_t, std::uint32_t>;
Size bloom_size(std::uint32_t width, std::uint32_t height);

class PostFx {
public:
  PostFx(const gpu::Device& device, gpu::TextureFormat format);
  PostFx(const gpu::Device& device, gpu::TextureFormat format, const PostFxConfig& config);

  Size scene_size(std::uint32_t width, std::uint32_t height) const;
  void prepare(const gpu::Device& device, const gpu::Queue& queue, std::uint32_t width,
               std::uint32_t height);
  // Fails with "PostFx::scene_pass sin prepare() previo" before any prepare.
  [[nodiscard]] std::expected<gpu::RenderPass, std::string> scene_pass(gpu::CommandEncoder& encoder,
                                                                       gpu::Color clear) const;
  void resolve(gpu::CommandEncoder& encoder, const gpu::TextureView& output) const;
  void resolve_in(gpu::CommandEncoder& encoder, const gpu::TextureView& output,
                  const scene::Viewport& viewport, std::uint32_t width, std::uint32_t height) const;

  const PostFxConfig& config() const { return m_config; }
  std::optional<Size> prepared_scene_size() const;
  std::optional<Size> prepared_bloom_size() const;

private:
  struct Target {
    gpu::Texture texture;
    gpu::TextureView view;
  };
  void resolve_impl(gpu::CommandEncoder& encoder, const gpu::TextureView& output,
                    const std::optional<scene::Viewport>& viewport, std::uint32_t width,
                    std::uint32_t height) const;

  PostFxConfig m_config;
  gpu::BindGroupLayout m_tex_layout, m_uniform_layout;
  gpu::Sampler m_sampler;
  gpu::PipelineLayout m_bright_layout, m_blit_layout;
  gpu::RenderPipeline m_bright, m_blit;
  gpu::Buffer m_bright_u, m_blit_u;
  gpu::BindGroup m_bright_u_group, m_blit_u_group;
  std::optional<Target> m_scene_color, m_scene_depth, m_bloom;
  gpu::BindGroup m_scene_group, m_bloom_group;
  Size m_scene_size{}, m_bloom_size{};
};

} // namespace tavok_3d::postfx
