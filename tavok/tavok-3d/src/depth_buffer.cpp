/*
 * Keeps one depth texture matched to the render size and opens passes that draw over existing
 * colour with freshly cleared depth.
 */
#include <tavok_3d/depth_buffer.h>

namespace tavok_3d::scene {

namespace gpu = platform::gpu;

// Rebuilds only when the size differs or nothing exists yet. It returns true then, so callers can
// refresh anything built on the old view.
bool ensure_depth(std::optional<DepthBuffer>& slot, const gpu::Device& device, std::uint32_t width,
                  std::uint32_t height) {
  if (slot && slot->width == width && slot->height == height)
    return false;
  DepthBuffer made;
  made.texture = device.create_texture({"tavok-3d-depth",
                                        {width, height, 1},
                                        1,
                                        1,
                                        gpu::TextureDimension::D2,
                                        gpu::TextureFormat::Depth32Float,
                                        gpu::TextureUsage::RenderAttachment});
  made.view = made.texture.create_view();
  made.width = width;
  made.height = height;
  slot = std::move(made);
  return true;
}

// Colour is loaded, so earlier drawing survives. Depth is cleared to 1.0, the far plane in [0,1]
// depth, and stored.
gpu::RenderPass begin_pass_over(gpu::CommandEncoder& encoder, const char* label,
                                const gpu::TextureView& target, const DepthBuffer& depth) {
  gpu::RenderPassDescriptor rp;
  rp.label = label;
  rp.color_attachments.push_back({&target, nullptr, gpu::LoadOp::Load, gpu::StoreOp::Store, {}});
  rp.depth_stencil_attachment = gpu::RenderPassDepthStencilAttachment{
      &depth.view, gpu::LoadOp::Clear, gpu::StoreOp::Store, 1.0f, false};
  return encoder.begin_render_pass(rp);
}

} // namespace tavok_3d::scene
