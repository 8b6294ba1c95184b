// One pass that draws an optional voxel renderer and any number of meshes into a viewport of
// the target over a shared depth buffer, so voxels and meshes hide each other.
#pragma once

#include <tavok_3d/camera.h>
#include <tavok_3d/depth_buffer.h>
#include <tavok_3d/renderer.h>
#include <tavok_3d/voxel_renderer.h>

#include <optional>
#include <span>

namespace tavok_3d::scene {

namespace gpu = platform::gpu;

struct Viewport {
  float x = 0, y = 0, w = 0, h = 0; // pixels from the top-left corner
};

struct ScissorRect {
  std::uint32_t x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const ScissorRect&, const ScissorRect&) = default;
};
// The viewport clipped to a target of the given size; w or h is 0 when nothing is visible.
ScissorRect clamp_scissor(const Viewport& viewport, std::uint32_t target_width,
                          std::uint32_t target_height);

class Scene3d {
public:
  // Draws over what the target holds; the voxel renderer first, then the meshes in order.
  void render_in(const gpu::Device& device, const gpu::Queue& queue, gpu::CommandEncoder& encoder,
                 const gpu::TextureView& target, std::uint32_t width, std::uint32_t height,
                 const Viewport& viewport, const camera::Camera3d& camera,
                 voxel_renderer::VoxelRenderer* voxels,
                 std::span<renderer::Renderer3d* const> meshes);
  void render(const gpu::Device& device, const gpu::Queue& queue, gpu::CommandEncoder& encoder,
              const gpu::TextureView& target, std::uint32_t width, std::uint32_t height,
              const camera::Camera3d& camera, voxel_renderer::VoxelRenderer* voxels,
              std::span<renderer::Renderer3d* const> meshes);

  const std::optional<DepthBuffer>& depth_buffer() const { return m_depth; }

private:
  std::optional<DepthBuffer> m_depth;
};

} // namespace tavok_3d::scene
