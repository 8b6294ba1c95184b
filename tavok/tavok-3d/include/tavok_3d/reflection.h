// A mirror-like flat surface: the caller renders the scene mirrored about the plane into an
// off-screen target, then draws the surface quad, which samples that target in screen space
// with ripples and a Fresnel blend towards a base colour.
#pragma once

#include <platform/gpu/gpu.h>

#include <glm/mat4x4.hpp>

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

namespace tavok_3d::reflection {

namespace gpu = platform::gpu;

// The plane n · p + d = 0; n may have any length.
struct ReflectionPlane {
  std::array<float, 3> normal{0, 1, 0};
  float d = 0;

  // Reflects points about the plane; the identity for a zero or non-finite normal.
  glm::mat4 mirror() const;
};

struct SurfaceStyle {
  std::array<float, 4> tint{0.1f, 0.2f, 0.3f, 1.0f};
  float ripple_strength = 0; // in screen-texture coordinates; 0 = a still mirror
  float ripple_scale = 1;    // spatial frequency in world units
  float fresnel_power = 5;
  float reflectivity = 1;
  float base_reflect = 0.02f; // share of reflection at normal incidence
};

inline constexpr std::size_t kSurfaceUniformBytes = 144;
std::array<std::byte, kSurfaceUniformBytes>
pack_surface(const glm::mat4& view_proj, const ReflectionPlane& plane, std::array<float, 3> eye,
             const SurfaceStyle& style, std::uint32_t width, std::uint32_t height, float time);

class PlanarReflection {
public:
  PlanarReflection(const gpu::Device& device, gpu::TextureFormat format);
  // Makes the reflection targets width × height; a zero size keeps the previous ones.
  void prepare(const gpu::Device& device, std::uint32_t width, std::uint32_t height);
  // The pass the caller draws the mirrored scene into (rgba8unorm + depth32float). Fails with
  // "PlanarReflection::reflection_pass sin prepare()" before any prepare.
  [[nodiscard]] std::expected<gpu::RenderPass, std::string>
  reflection_pass(gpu::CommandEncoder& encoder, gpu::Color clear) const;
  void set_surface_quad(const gpu::Device& device, const std::array<std::array<float, 3>, 4>& c);
  void upload_surface(const gpu::Queue& queue, const glm::mat4& view_proj,
                      const ReflectionPlane& plane, std::array<float, 3> eye,
                      const SurfaceStyle& style, std::uint32_t width, std::uint32_t height,
                      float time);
  // Nothing before prepare or before a quad is set.
  void draw_surface(gpu::RenderPass& pass) const;

  bool prepared() const { return m_targets.has_value(); }
  std::pair<std::uint32_t, std::uint32_t> size() const {
    return m_targets ? std::pair{m_targets->width, m_targets->height} : std::pair{0u, 0u};
  }

private:
  struct Targets {
    gpu::Texture color, depth;
    gpu::TextureView color_view, depth_view;
    gpu::BindGroup bind_group;
    std::uint32_t width = 0, height = 0;
  };
  gpu::Buffer m_quad, m_ubuf;
  gpu::BindGroupLayout m_tex_layout, m_uniform_layout;
  gpu::BindGroup m_uniform_group;
  gpu::Sampler m_sampler;
  gpu::PipelineLayout m_pipeline_layout;
  gpu::RenderPipeline m_pipeline;
  std::optional<Targets> m_targets;
};

} // namespace tavok_3d::reflection
