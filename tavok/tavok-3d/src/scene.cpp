/*
 * Records one depth-tested render pass that draws an optional voxel renderer and then any meshes
 * into a viewport of a colour target. render_in first uploads each drawer's uniforms with the
 * viewport's aspect and makes sure the shared depth texture matches the full target. It then opens
 * the pass, sets the viewport and a scissor clamped to the target, and draws voxels before meshes.
 * render is the same call with a viewport covering the whole target.
 */
#include <tavok_3d/scene.h>

#include <algorithm>
#include <cmath>

namespace tavok_3d::scene {
namespace {

// Truncates to u32, saturating at both ends (NaN gives 0).
std::uint32_t to_u32(float v) {
  // Negative values and NaN both fail this test and give 0.
  if (!(v > 0.0f))
    return 0;
  // 4294967295.0f rounds to 2^32 as a float, so a value this large would not fit the cast.
  if (v >= 4294967295.0f)
    return 4294967295u;
  // The cast truncates toward zero, so 3.9 gives 3.
  return static_cast<std::uint32_t>(v);
}

} // namespace

ScissorRect clamp_scissor(const Viewport& v, std::uint32_t target_width,
                          std::uint32_t target_height) {
  // The origin is clamped at 0 and the size is cut to what is left of the target. For example, x
  // 30 and w 40 on a 50-wide target give sw = min(40, 20) = 20. An origin past the edge gives a
  // negative size, which becomes 0.
  const float sx = std::max(v.x, 0.0f), sy = std::max(v.y, 0.0f);
  const float sw = std::max(std::min(v.w, static_cast<float>(target_width) - sx), 0.0f);
  const float sh = std::max(std::min(v.h, static_cast<float>(target_height) - sy), 0.0f);
  return {to_u32(sx), to_u32(sy), to_u32(sw), to_u32(sh)};
}

void Scene3d::render_in(const gpu::Device& device, const gpu::Queue& queue,
                        gpu::CommandEncoder& encoder, const gpu::TextureView& target,
                        std::uint32_t width, std::uint32_t height, const Viewport& viewport,
                        const camera::Camera3d& camera, voxel_renderer::VoxelRenderer* voxels,
                        std::span<renderer::Renderer3d* const> meshes) {
  // 1.-3.
  if (width == 0 || height == 0 || !(viewport.w >= 1.0f) || !(viewport.h >= 1.0f))
    return;
  // The aspect follows the viewport, not the target, so the projection matches the drawn area.
  const float aspect = viewport.w / viewport.h;
  // 4.-6. Uniforms of everything drawn, then the shared depth at the full target size.
  if (voxels != nullptr)
    voxels->upload(queue, aspect, camera);
  for (renderer::Renderer3d* m : meshes)
    m->upload(queue, aspect, camera);
  // Sized to the whole target, not the viewport, so every viewport drawn into this target can
  // share it.
  ensure_depth(m_depth, device, width, height);
  // 7.-9. The pass, its viewport and the scissor clipped to the target.
  gpu::RenderPass pass = begin_pass_over(encoder, "tavok-3d-scene-pass", target, *m_depth);
  pass.set_viewport(viewport.x, viewport.y, viewport.w, viewport.h, 0.0f, 1.0f);
  const ScissorRect s = clamp_scissor(viewport, width, height);
  // A viewport wholly outside the target still ends the pass it began, but draws nothing.
  if (s.w == 0 || s.h == 0) {
    pass.end();
    return;
  }
  pass.set_scissor_rect(s.x, s.y, s.w, s.h);
  // 10.-12. Voxels first, so the meshes are tested against the depth they write.
  if (voxels != nullptr)
    voxels->draw(pass);
  for (renderer::Renderer3d* m : meshes)
    m->draw(pass);
  pass.end();
}

void Scene3d::render(const gpu::Device& device, const gpu::Queue& queue,
                     gpu::CommandEncoder& encoder, const gpu::TextureView& target,
                     std::uint32_t width, std::uint32_t height, const camera::Camera3d& camera,
                     voxel_renderer::VoxelRenderer* voxels,
                     std::span<renderer::Renderer3d* const> meshes) {
  render_in(device, queue, encoder, target, width, height,
            {0, 0, static_cast<float>(width), static_cast<float>(height)}, camera, voxels, meshes);
}

} // namespace tavok_3d::scene
